// Keystrokes given as (character code, scan code) pairs, for the ones no key
// name gives, such as a keypad digit typed with Num Lock on: it carries its
// digit as the character and the arrow's or paging key's scan code.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "sim/pc/machine.h"

namespace test {

// Hands the keystrokes over one by one whenever the program waits for a key
// (replacing any key script).
inline void RawKeys(sim::Machine& machine, const std::vector<platform::KeyStroke>& keys) {
    auto queue = std::make_shared<std::deque<platform::KeyStroke>>(keys.begin(), keys.end());
    machine.onKeyWait = [queue](sim::Machine& m) {
        if (queue->empty()) return false;
        m.GetKeyboard().Push(queue->front());
        queue->pop_front();
        return true;
    };
}

// Keypad digits with Num Lock on, and Enter.
constexpr platform::KeyStroke kPad2{'2', 0x50};  // Down
constexpr platform::KeyStroke kPad3{'3', 0x51};  // PgDn
constexpr platform::KeyStroke kPad4{'4', 0x4B};  // Left
constexpr platform::KeyStroke kPad6{'6', 0x4D};  // Right
constexpr platform::KeyStroke kPad8{'8', 0x48};  // Up
constexpr platform::KeyStroke kPad9{'9', 0x49};  // PgUp
constexpr platform::KeyStroke kEnterKey{0x0D, 0x1C};

}  // namespace test
