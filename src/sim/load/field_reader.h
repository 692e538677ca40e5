// The field reader of the machine-file loader: reads JSON values into the
// configuration with their limits, keeping the first problem as
// "<field path>: <message>" and skipping every later read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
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

    // Keeps the first problem only.
    void Fail(const std::string& field, const std::string& message);

    // Every field of `object` must be one of `known`.
    bool OnlyKnown(const json& object, const std::string& where,
                   std::initializer_list<const char*> known);

    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

    bool Integer(const json& value, const std::string& field, int64_t low, int64_t high,
                 int64_t* out);

    // An array of `least` to `most` bytes (exactly `least` when they are equal).
    bool Bytes(const json& value, const std::string& field, size_t least, size_t most,
               std::vector<uint8_t>* out);

    bool Boolean(const json& value, const std::string& field, bool* out);

    bool Text(const json& value, const std::string& field, size_t maxLength, std::string* out);

    bool Path(const json& value, const std::string& field, std::string* out);

    // One of a few named values: `choices` pairs a name with what it means.
    template <typename T>
    bool Choice(const json& value, const std::string& field,
                std::initializer_list<std::pair<const char*, T>> choices, T* out) {
        std::string names;
        for (const auto& [name, meaning] : choices) {
            if (IsText(value, name)) {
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
              std::vector<std::vector<int64_t>>* out);

    // One array of integers as long as `columns`, with per-column limits.
    bool Row(const json& value, const std::string& field,
             const std::vector<std::pair<int64_t, int64_t>>& columns, std::vector<int64_t>* out);

private:
    // Whether `value` is the string `text`.
    static bool IsText(const json& value, const char* text);

    std::string problem_;
};

inline const std::vector<std::pair<int64_t, int64_t>> kByte3 = {{0, 255}, {0, 255}, {0, 255}};

using Rows = std::vector<std::vector<int64_t>>;

}  // namespace sim
