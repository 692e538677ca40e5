/*
 * Checks JSON values for type and limits before they are copied into typed fields. Bytes and Row
 * rest on Integer, and Rows on Row, so a problem deep in a table is reported with its full path,
 * such as "attributes[2][0]". The value readers return whether their own value was good and do not
 * look at earlier failures, so a caller that depends on an earlier field must test Failed()
 * itself.
 */
#include "sim/load/field_reader.h"

#include <nlohmann/json.hpp>

namespace sim {

void Reader::Fail(const std::string& field, const std::string& message) {
    if (!Failed()) problem_ = NameForMessage(field) + ": " + message;
}

bool Reader::OnlyKnown(const json& object, const std::string& where,
                       std::initializer_list<const char*> known) {
    if (!object.is_object()) {
        Fail(where.empty() ? "(top level)" : where, "must be an object");
        return false;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char* name : known) found = found || it.key() == name;
        // The loop runs on, but Fail keeps the first. nlohmann::json orders keys by name, so with
        // several unknown fields the alphabetically first is reported, not the first in the text.
        if (!found) Fail(Join(where, it.key()), "unknown field");
    }
    // False also when some earlier read failed, even if every field here is known.
    return !Failed();
}

bool Reader::Integer(const json& value, const std::string& field, int64_t low, int64_t high,
                     int64_t* out) {
    // A number written with a fraction or exponent is stored as floating point, so 5.0 is refused.
    const bool whole = value.is_number_integer() || value.is_number_unsigned();
    if (!whole || value.get<int64_t>() < low || value.get<int64_t>() > high) {
        Fail(field, "must be a number from " + std::to_string(low) + " to " + std::to_string(high));
        return false;
    }
    *out = value.get<int64_t>();
    return true;
}

bool Reader::Bytes(const json& value, const std::string& field, size_t least, size_t most,
                   std::vector<uint8_t>* out) {
    if (!value.is_array() || value.size() < least || value.size() > most) {
        const std::string count = least == most
                                      ? std::to_string(least)
                                      : std::to_string(least) + " to " + std::to_string(most);
        Fail(field, "must be an array of " + count + " bytes");
        return false;
    }
    int64_t number = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!Integer(value[i], field + "[" + std::to_string(i) + "]", 0, 255, &number))
            return false;
        // Bytes are appended without clearing `out`, and those before a bad one stay in it.
        out->push_back(static_cast<uint8_t>(number));
    }
    return true;
}

bool Reader::Boolean(const json& value, const std::string& field, bool* out) {
    if (!value.is_boolean()) {
        Fail(field, "must be true or false");
        return false;
    }
    *out = value.get<bool>();
    return true;
}

// A maxLength of 0 means no limit. `out` changes only when the whole text has passed.
bool Reader::Text(const json& value, const std::string& field, size_t maxLength, std::string* out) {
    if (!value.is_string()) {
        Fail(field, "must be a string");
        return false;
    }
    std::string text = value.get<std::string>();
    for (char c : text) {
        // The cast makes a byte above 7Fh, as in UTF-8 text, compare as a positive number whether
        // or not char is signed.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            Fail(field, "must hold printable ASCII characters only");
            return false;
        }
    }
    if (maxLength > 0 && text.size() > maxLength) {
        Fail(field, "must be at most " + std::to_string(maxLength) + " characters long");
        return false;
    }
    *out = std::move(text);
    return true;
}

// Unlike Text, this accepts characters outside ASCII, since file names may hold them.
bool Reader::Path(const json& value, const std::string& field, std::string* out) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        Fail(field, "must be a file name");
        return false;
    }
    *out = value.get<std::string>();
    return true;
}

bool Reader::Rows(const json& value, const std::string& field, size_t maxRows,
                  const std::vector<std::pair<int64_t, int64_t>>& columns,
                  std::vector<std::vector<int64_t>>* out) {
    if (!value.is_array() || value.size() > maxRows) {
        Fail(field, "must be an array of at most " + std::to_string(maxRows) + " rows");
        return false;
    }
    // Clearing here lets a caller use one table for several fields in turn.
    out->clear();
    for (size_t i = 0; i < value.size(); ++i) {
        std::vector<int64_t> row;
        if (!Row(value[i], field + "[" + std::to_string(i) + "]", columns, &row)) return false;
        out->push_back(std::move(row));
    }
    return true;
}

bool Reader::Row(const json& value, const std::string& field,
                 const std::vector<std::pair<int64_t, int64_t>>& columns,
                 std::vector<int64_t>* out) {
    // The length must match exactly, so after success callers can index every column without a
    // check.
    if (!value.is_array() || value.size() != columns.size()) {
        Fail(field, "must be an array of " + std::to_string(columns.size()) + " numbers");
        return false;
    }
    // Sized first, because Integer writes straight into the element at `c`.
    out->assign(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!Integer(value[c], field + "[" + std::to_string(c) + "]", columns[c].first,
                     columns[c].second, &(*out)[c])) {
            return false;
        }
    }
    return true;
}

bool Reader::IsText(const json& value, const char* text) {
    return value.is_string() && value.get<std::string>() == text;
}

}  // namespace sim
