#include "platform/pc/key_map.h"

namespace pc {
namespace {

constexpr uint8_t kPrefixExtended = 0xE0;
constexpr uint8_t kPrefixPause = 0xE1;
constexpr int kPauseSequenceRest = 5;  // E1 1D 45 E1 9D C5
constexpr uint8_t kReleaseBit = 0x80;

// Make codes of set 1 with a special meaning.
constexpr uint8_t kScanCtrl = 0x1D;
constexpr uint8_t kScanLeftShift = 0x2A;
constexpr uint8_t kScanRightShift = 0x36;
constexpr uint8_t kScanAlt = 0x38;
constexpr uint8_t kScanCapsLock = 0x3A;
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanNumLock = 0x45;
constexpr uint8_t kScanKeypadFirst = 0x47;  // Home / keypad 7
constexpr uint8_t kScanKeypadLast = 0x53;   // Del / keypad .
constexpr uint8_t kScanKeypadMinus = 0x4A;
constexpr uint8_t kScanKeypadFive = 0x4C;
constexpr uint8_t kScanKeypadPlus = 0x4E;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanKeypadSlash = 0x35;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanDigitOne = 0x02;
constexpr uint8_t kScanDigitZero = 0x0B;

// The BIOS moves the scan code of shifted function keys to fixed ranges.
constexpr uint8_t kShiftF1 = 0x54;
constexpr uint8_t kCtrlF1 = 0x5E;
constexpr uint8_t kAltF1 = 0x68;
constexpr uint8_t kAltDigitOne = 0x78;

constexpr uint8_t kCharCtrlEnter = 0x0A;
constexpr uint8_t kCtrlMask = 0x1F;

// Characters of the main block by make code, plain and with Shift; 0 where
// the key gives no character.
struct Legend {
    char plain;
    char shifted;
};

constexpr Legend kMainBlock[] = {
    {0, 0},        {27, 27},    {'1', '!'},  {'2', '@'},  {'3', '#'},  {'4', '$'},
    {'5', '%'},    {'6', '^'},  {'7', '&'},  {'8', '*'},  {'9', '('},  {'0', ')'},
    {'-', '_'},    {'=', '+'},  {8, 8},      {9, 0},      {'q', 'Q'},  {'w', 'W'},
    {'e', 'E'},    {'r', 'R'},  {'t', 'T'},  {'y', 'Y'},  {'u', 'U'},  {'i', 'I'},
    {'o', 'O'},    {'p', 'P'},  {'[', '{'},  {']', '}'},  {13, 13},    {0, 0},
    {'a', 'A'},    {'s', 'S'},  {'d', 'D'},  {'f', 'F'},  {'g', 'G'},  {'h', 'H'},
    {'j', 'J'},    {'k', 'K'},  {'l', 'L'},  {';', ':'},  {'\'', '"'}, {'`', '~'},
    {0, 0},        {'\\', '|'}, {'z', 'Z'},  {'x', 'X'},  {'c', 'C'},  {'v', 'V'},
    {'b', 'B'},    {'n', 'N'},  {'m', 'M'},  {',', '<'},  {'.', '>'},  {'/', '?'},
    {0, 0},        {'*', '*'},  {0, 0},      {' ', ' '},
};
constexpr uint8_t kMainBlockCount = sizeof kMainBlock / sizeof kMainBlock[0];

// Keypad 7 8 9 - 4 5 6 + 1 2 3 0 . with Num Lock on.
constexpr char kKeypadDigits[] = "789-456+1230.";

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

bool Emit(platform::KeyStroke* key, uint8_t character, uint8_t scan) {
    key->charCode = character;
    key->scanCode = scan;
    return true;
}

// Modifier keys change the state and never make a keystroke.  The
// controller wraps grey keys in E0h-prefixed "fake" Shift codes, which must
// not change the Shift state.
bool UpdateModifiers(KeyState& state, uint8_t make, bool released, bool extended) {
    switch (make) {
    case kScanCtrl: state.ctrl = !released; return true;
    case kScanAlt: state.alt = !released; return true;
    case kScanLeftShift: if (!extended) state.leftShift = !released; return true;
    case kScanRightShift: if (!extended) state.rightShift = !released; return true;
    case kScanCapsLock: if (!released) state.capsLock = !state.capsLock; return true;
    case kScanNumLock: if (!released) state.numLock = !state.numLock; return true;
    default: return false;
    }
}

bool FunctionKey(const KeyState& state, bool shift, uint8_t make, platform::KeyStroke* key) {
    const uint8_t index = make - kScanF1;
    if (state.alt) return Emit(key, 0, kAltF1 + index);
    if (state.ctrl) return Emit(key, 0, kCtrlF1 + index);
    if (shift) return Emit(key, 0, kShiftF1 + index);
    return Emit(key, 0, make);
}

bool Keypad(const KeyState& state, bool shift, uint8_t make, platform::KeyStroke* key) {
    const char digit = kKeypadDigits[make - kScanKeypadFirst];
    if (make == kScanKeypadMinus || make == kScanKeypadPlus) {
        return Emit(key, static_cast<uint8_t>(digit), make);
    }
    if (state.alt || state.ctrl) return false;
    if (state.numLock != shift) return Emit(key, static_cast<uint8_t>(digit), make);
    if (make == kScanKeypadFive) return false;  // no navigation meaning
    return Emit(key, 0, make);
}

// Keys behind the E0h prefix: the grey navigation block, keypad Enter and
// keypad slash.  Service 00h reports the grey keys like their keypad twins.
bool ExtendedKey(uint8_t make, platform::KeyStroke* key) {
    if (make == kScanEnter) return Emit(key, 13, make);
    if (make == kScanKeypadSlash) return Emit(key, '/', make);
    if (make >= kScanKeypadFirst && make <= kScanKeypadLast && make != kScanKeypadMinus &&
        make != kScanKeypadFive && make != kScanKeypadPlus) {
        return Emit(key, 0, make);
    }
    return false;  // Windows keys, Print Screen, multimedia keys
}

bool MainBlockKey(const KeyState& state, bool shift, uint8_t make, platform::KeyStroke* key) {
    if (make >= kMainBlockCount) return false;  // F11, F12 and beyond: not in service 00h
    const Legend legend = kMainBlock[make];
    if (state.alt) {
        if (IsLetter(legend.plain)) return Emit(key, 0, make);
        if (make >= kScanDigitOne && make <= kScanDigitZero) {
            return Emit(key, 0, kAltDigitOne + (make - kScanDigitOne));
        }
        return false;
    }
    if (state.ctrl) {
        if (IsLetter(legend.plain)) return Emit(key, legend.plain & kCtrlMask, make);
        if (make == kScanEnter) return Emit(key, kCharCtrlEnter, make);
        return false;
    }
    if (make == kScanTab && shift) return Emit(key, 0, make);  // back tab
    char c = shift ? legend.shifted : legend.plain;
    if (IsLetter(legend.plain) && state.capsLock) c = shift ? legend.plain : legend.shifted;
    if (c == 0) return false;
    return Emit(key, static_cast<uint8_t>(c), make);
}

}  // namespace

bool TranslateScanCode(KeyState& state, uint8_t code, platform::KeyStroke* key) {
    if (state.pauseBytes > 0) {
        --state.pauseBytes;
        return false;
    }
    if (code == kPrefixExtended) {
        state.extended = true;
        return false;
    }
    if (code == kPrefixPause) {
        state.pauseBytes = kPauseSequenceRest;
        return false;
    }
    const bool extended = state.extended;
    state.extended = false;
    const bool released = (code & kReleaseBit) != 0;
    const uint8_t make = code & ~kReleaseBit;
    if (UpdateModifiers(state, make, released, extended) || released || make == 0) return false;

    const bool shift = state.leftShift || state.rightShift;
    if (extended) return ExtendedKey(make, key);
    if (make >= kScanF1 && make <= kScanF10) return FunctionKey(state, shift, make, key);
    if (make >= kScanKeypadFirst && make <= kScanKeypadLast) return Keypad(state, shift, make, key);
    return MainBlockKey(state, shift, make, key);
}

}  // namespace pc
