// The field reader of the machine-file loader: reads JSON values into the
// configuration with their limits, keeping the first problem as
// "<field path>: <message>" and skipping every later read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "sim/core/file_checks.h"

namespace sim {

class Reader {
public:
    using json = nlohmann::json;

    bool Failed() const { return !problem_.empty(); }
    const std::string& Problem() const { return problem_; }

    void Fail(const std::string& field, const std::string& message) {
        if (!Failed()) problem_ = NameForMessage(field) + ": " + message;
    }

    // Every field of `object` must be one of `known`.
    bool OnlyKnown(const json& object, const std::string& where, std::initializer_list<const char*> known) {
        if (!object.is_object()) {
            Fail(where.empty() ? "(top level)" : where, "must be an object");
            return false;
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* name : known) found = found || it.key() == name;
            if (!found) Fail(Join(where, it.key()), "unknown field");
        }
        return !Failed();
    }

    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

    bool Integer(const json& value, const std::string& field, int64_t low, int64_t high, int64_t* out) {
        const bool whole = value.is_number_integer() || value.is_number_unsigned();
        if (!whole || value.get<int64_t>() < low || value.get<int64_t>() > high) {
            Fail(field, "must be a number from " + std::to_string(low) + " to " + std::to_string(high));
            return false;
        }
        *out = value.get<int64_t>();
        return true;
    }

    // An array of `least` to `most` bytes (exactly `least` when they are equal).
    bool Bytes(const json& value, const std::string& field, size_t least, size_t most,
               std::vector<uint8_t>* out) {
        if (!value.is_array() || value.size() < least || value.size() > most) {
            const std::string count = least == most ? std::to_string(least)
                                                    : std::to_string(least) + " to " + std::to_string(most);
            Fail(field, "must be an array of " + count + " bytes");
            return false;
        }
        int64_t number = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            if (!Integer(value[i], field + "[" + std::to_string(i) + "]", 0, 255, &number)) return false;
            out->push_back(static_cast<uint8_t>(number));
        }
        return true;
    }

    bool Boolean(const json& value, const std::string& field, bool* out) {
        if (!value.is_boolean()) {
            Fail(field, "must be true or false");
            return false;
        }
        *out = value.get<bool>();
        return true;
    }

    bool Text(const json& value, const std::string& field, size_t maxLength, std::string* out) {
        if (!value.is_string()) {
            Fail(field, "must be a string");
            return false;
        }
        std::string text = value.get<std::string>();
        for (char c : text) {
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

    bool Path(const json& value, const std::string& field, std::string* out) {
        if (!value.is_string() || value.get<std::string>().empty()) {
            Fail(field, "must be a file name");
            return false;
        }
        *out = value.get<std::string>();
        return true;
    }

    // One of a few named values: `choices` pairs a name with what it means.
    template <typename T>
    bool Choice(const json& value, const std::string& field,
                std::initializer_list<std::pair<const char*, T>> choices, T* out) {
        std::string names;
        for (const auto& [name, meaning] : choices) {
            if (value.is_string() && value.get<std::string>() == name) {
                *out = meaning;
                return true;
            }
            names += std::string(names.empty() ? "" : ", ") + name;
        }
        Fail(field, "must be one of " + names);
        return false;
    }

    // An array of rows of integers, each row as long as `columns` with
    // per-column limits.
    bool Rows(const json& value, const std::string& field, size_t maxRows,
              const std::vector<std::pair<int64_t, int64_t>>& columns,
              std::vector<std::vector<int64_t>>* out) {
        if (!value.is_array() || value.size() > maxRows) {
            Fail(field, "must be an array of at most " + std::to_string(maxRows) + " rows");
            return false;
        }
        out->clear();
        for (size_t i = 0; i < value.size(); ++i) {
            std::vector<int64_t> row;
            if (!Row(value[i], field + "[" + std::to_string(i) + "]", columns, &row)) return false;
            out->push_back(std::move(row));
        }
        return true;
    }

    // One array of integers as long as `columns`, with per-column limits.
    bool Row(const json& value, const std::string& field, const std::vector<std::pair<int64_t, int64_t>>& columns,
             std::vector<int64_t>* out) {
        if (!value.is_array() || value.size() != columns.size()) {
            Fail(field, "must be an array of " + std::to_string(columns.size()) + " numbers");
            return false;
        }
        out->assign(columns.size(), 0);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!Integer(value[c], field + "[" + std::to_string(c) + "]", columns[c].first, columns[c].second,
                         &(*out)[c])) {
                return false;
            }
        }
        return true;
    }

private:
    std::string problem_;
};

inline const std::vector<std::pair<int64_t, int64_t>> kByte3 = {{0, 255}, {0, 255}, {0, 255}};

using Rows = std::vector<std::vector<int64_t>>;

}  // namespace sim
