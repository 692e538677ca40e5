#include "sim/load/json_text.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "platform/library_warnings.h"
#include "sim/core/file_checks.h"

namespace sim {
namespace {

using nlohmann::json;

// Longest JSON parser message shown (it may quote what it read).
constexpr size_t kParserMessageChars = 200;

// Follows the parser through the text to find the first key that an object
// holds twice, with its path; the parser itself keeps the last silently.
class DuplicateKeys {
public:
    bool Event(json::parse_event_t event, const json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            ElementStarts();
            frames_.push_back({event == json::parse_event_t::array_start, 0, {}, {}});
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!frames_.empty()) frames_.pop_back();
            break;
        case json::parse_event_t::key:
            Key(parsed.get<std::string>());
            break;
        case json::parse_event_t::value:
            ElementStarts();
            break;
        }
        return true;
    }
    const std::string& First() const { return first_; }

private:
    struct Frame {
        bool array;
        size_t elements;  // in an array: how many have started
        std::set<std::string> keys;
        std::string key;  // in an object: the latest key
    };

    void ElementStarts() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().elements;
    }

    void Key(const std::string& key) {
        Frame& object = frames_.back();
        if (!object.keys.insert(key).second && first_.empty()) first_ = PathTo(key);
        object.key = key;
    }

    STRING_CONCAT_WARNINGS_OFF
    std::string PathTo(const std::string& key) const {
        std::string path;
        for (size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            path += frame.array ? "[" + std::to_string(frame.elements - 1) + "]"
                                : (path.empty() ? "" : ".") + frame.key;
        }
        return path.empty() ? key : path + "." + key;
    }
    STRING_CONCAT_WARNINGS_ON

    std::vector<Frame> frames_;
    std::string first_;
};

}  // namespace

bool ParseJsonText(const std::string& text, json* out, std::string* error) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        *error = "holds a NUL byte (at byte " + std::to_string(nul) + "); a machine file is text";
        return false;
    }
    DuplicateKeys duplicates;
    try {
        *out = json::parse(text, [&duplicates](int, json::parse_event_t event, json& parsed) {
            return duplicates.Event(event, parsed);
        });
    } catch (const json::exception& e) {
        // Syntax errors and numbers out of range ("number overflow").
        std::string what = e.what();
        const size_t tag = what.find("] ");
        if (tag != std::string::npos) what = what.substr(tag + 2);
        *error = "not valid JSON: " + NameForMessage(what, kParserMessageChars);
        return false;
    }
    if (!duplicates.First().empty()) {
        *error = NameForMessage(duplicates.First()) + ": is given more than once";
        return false;
    }
    return true;
}

}  // namespace sim
