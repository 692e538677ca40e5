/*
 * Turns a typed key script into BIOS keystrokes and feeds them to a machine in order.
 * ParseKeyScript splits the text at whitespace and resolves each key through KeyStrokeFromName.
 * Once attached, the script has one position, next_, shared by a clock event that delivers timed
 * keys and by OnKeyWait, which delivers plain ones. Both end in Delivered, which moves the
 * position on and starts the countdown if the next key is timed.
 */
#include "sim/pc/key_script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "sim/core/file_checks.h"

namespace sim {
namespace {

struct NamedKey {
    const char* name;
    uint8_t charCode;
    uint8_t scanCode;
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", 0x0D, 0x1C}, {"esc", 0x1B, 0x01},       {"tab", 0x09, 0x0F},
    {"space", 0x20, 0x39}, {"backspace", 0x08, 0x0E}, {"up", 0x00, 0x48},
    {"down", 0x00, 0x50},  {"left", 0x00, 0x4B},      {"right", 0x00, 0x4D},
    {"pgup", 0x00, 0x49},  {"pgdn", 0x00, 0x51},      {"f1", 0x00, 0x3B},
    {"f2", 0x00, 0x3C},    {"f3", 0x00, 0x3D},        {"f4", 0x00, 0x3E},
    {"f5", 0x00, 0x3F},    {"f6", 0x00, 0x40},        {"f7", 0x00, 0x41},
    {"f8", 0x00, 0x42},    {"f9", 0x00, 0x43},        {"f10", 0x00, 0x44},
};

// Scan codes of the US keyboard for the printable characters, by key.
constexpr const char* kScanRows[] = {
    "1!2@3#4$5%6^7&8*9(0)-_=+",  // scan codes 02h..0Dh, two characters a key
    "qQwWeErRtTyYuUiIoOpP[{]}",  // 10h..1Bh
    "aAsSdDfFgGhHjJkKlL;:'\"`~",  // 1Eh..29h
    "\\|zZxXcCvVbBnNmM,<.>/?",   // 2Bh..35h
};
constexpr uint8_t kScanRowStart[] = {0x02, 0x10, 0x1E, 0x2B};

// Both characters of a key share its scan code, hence i / 2: '@' is at index 3 of the first row,
// giving 02h + 1 = 03h, the same as '2'.
uint8_t ScanCodeOf(char c) {
    for (size_t row = 0; row < 4; ++row) {
        const char* keys = kScanRows[row];
        for (size_t i = 0; keys[i] != '\0'; ++i) {
            if (keys[i] == c) return static_cast<uint8_t>(kScanRowStart[row] + i / 2);
        }
    }
    return c == ' ' ? 0x39 : 0x00;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// A single character keeps its case, so "A" and "a" differ in character code; only longer names
// are compared in lower case. An empty name matches nothing.
std::optional<platform::KeyStroke> KeyStrokeFromName(const std::string& name) {
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        return platform::KeyStroke{c, ScanCodeOf(name[0])};
    }
    const std::string lower = Lower(name);
    for (const NamedKey& key : kNamedKeys) {
        if (lower == key.name) return platform::KeyStroke{key.charCode, key.scanCode};
    }
    return std::nullopt;
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>* keys, std::string* error) {
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        ScriptedKey key;
        key.token = token;
        std::string name = token;
        // The size test lets a lone "+" stand for the plus key. The first colon ends the number,
        // so "+5::" types a colon after 5 ms.
        if (token.size() > 1 && token[0] == '+') {
            size_t colon = token.find(':');
            std::string number = token.substr(1, colon == std::string::npos ? 0 : colon - 1);
            if (colon == std::string::npos || number.empty() ||
                number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) {
                *error = "bad timed key token '" + NameForMessage(token) + "' (expected +N:KEY)";
                return false;
            }
            key.timed = true;
            key.delayMs = std::strtoull(number.c_str(), nullptr, 10);
            name = token.substr(colon + 1);
        }
        std::optional<platform::KeyStroke> stroke = KeyStrokeFromName(name);
        if (!stroke) {
            *error = "unknown key '" + NameForMessage(name) + "' in token '" + NameForMessage(token) + "'";
            return false;
        }
        key.key = *stroke;
        keys->push_back(key);
    }
    return true;
}

// The hook and the clock events hold a pointer to this object, so it must stay in place for as
// long as the machine can call them.
void KeyScript::Attach(Machine& machine) {
    machine.onKeyWait = [this](Machine& m) { return OnKeyWait(m); };
    ScheduleTimed(machine);
}

// After a delivery (or at the start), a timed token next in line starts its
// own countdown.
void KeyScript::ScheduleTimed(Machine& machine) {
    // One countdown runs at a time, and next_ stays put while it does, so the event can look up
    // its key when it fires.
    if (next_ >= keys_.size() || !keys_[next_].timed || pendingTimed_) return;
    pendingTimed_ = true;
    pendingTime_ = machine.GetClock().Now() + keys_[next_].delayMs * kNsPerMs;
    machine.GetClock().Schedule(pendingTime_, [this, &machine] {
        // Cleared before Delivered, or ScheduleTimed would return early and a timed key straight
        // after this one would never start.
        pendingTimed_ = false;
        machine.GetKeyboard().Push(keys_[next_].key);
        Delivered(machine);
    });
}

void KeyScript::Delivered(Machine& machine) {
    ++next_;
    ScheduleTimed(machine);
}

bool KeyScript::OnKeyWait(Machine& machine) {
    // The event itself pushes the key; here the clock only has to reach its time. Past this test
    // the next token is a plain one, because a timed one is scheduled as soon as its turn comes.
    if (pendingTimed_) {
        machine.GetClock().AdvanceTo(pendingTime_);
        return true;
    }
    if (next_ >= keys_.size()) return false;
    machine.GetKeyboard().Push(keys_[next_].key);
    Delivered(machine);
    return true;
}

}  // namespace sim
