/*
 * Turns a key read from ncurses into a BIOS keystroke by working out the key's name and letting
 * sim::KeyStrokeFromName supply the codes. Key codes and characters have separate lookups, and the
 * caller's flag picks between them, not the number itself. A key that its lookup does not cover
 * gives nullopt.
 */
#include "host/terminal_keys.h"

#include <string>

#include "host/ncurses_wide.h"
#include "platform/library_warnings.h"
#include "sim/pc/key_script.h"

namespace host {
namespace {

constexpr uint32_t kCarriageReturn = '\r';
constexpr uint32_t kLineFeed = '\n';
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kTab = '\t';
constexpr uint32_t kCtrlH = 0x08;
constexpr uint32_t kDelete = 0x7F;  // what most terminals send for Backspace
constexpr int kFunctionKeys = 10;

struct KeyCodeName {
    int code;
    const char* name;
};

constexpr KeyCodeName kKeyCodes[] = {
    {KEY_UP, "Up"},       {KEY_DOWN, "Down"},   {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"}, {KEY_PPAGE, "PgUp"},  {KEY_NPAGE, "PgDn"},
    {KEY_ENTER, "Enter"}, {KEY_BACKSPACE, "Backspace"},
};

// Tries the table first, then builds the function key names: KEY_F(3) is found at n = 3 and looked
// up as "F3". KEY_F(11) is past the loop's end and gives nullopt.
STRING_CONCAT_WARNINGS_OFF
std::optional<platform::KeyStroke> FromKeyCode(uint32_t code) {
    for (const KeyCodeName& key : kKeyCodes) {
        if (code == static_cast<uint32_t>(key.code)) return sim::KeyStrokeFromName(key.name);
    }
    for (int n = 1; n <= kFunctionKeys; ++n) {
        if (code == static_cast<uint32_t>(KEY_F(n))) {
            return sim::KeyStrokeFromName("F" + std::to_string(n));
        }
    }
    return std::nullopt;
}
STRING_CONCAT_WARNINGS_ON

std::optional<platform::KeyStroke> FromCharacter(uint32_t code) {
    switch (code) {
        case kCarriageReturn:
        case kLineFeed: return sim::KeyStrokeFromName("Enter");
        case kEscape: return sim::KeyStrokeFromName("Esc");
        case kTab: return sim::KeyStrokeFromName("Tab");
        case kCtrlH:
        case kDelete: return sim::KeyStrokeFromName("Backspace");
        default: break;
    }
    // Control codes with a key of their own have returned above, so the rest are refused here.
    // Printable ASCII is its own name: 0x41 is looked up as "A".
    if (code < 0x20 || code > 0x7E) return std::nullopt;
    return sim::KeyStrokeFromName(std::string(1, static_cast<char>(code)));
}

}  // namespace

std::optional<platform::KeyStroke> KeyStrokeFromTerminal(bool isKeyCode, uint32_t code) {
    return isKeyCode ? FromKeyCode(code) : FromCharacter(code);
}

}  // namespace host
