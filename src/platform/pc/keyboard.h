// The keyboard through the 8042 controller, polled, with the BIOS's
// 15-keystroke buffer in front of the program.
#pragma once

#include "platform/pc/key_map.h"
#include "platform/platform.h"

namespace pc {

class Keyboard {
public:
    static constexpr int kCapacity = 15;

    // Programs the controller: translation to set 1 on, its interrupts and
    // the mouse port off, the keyboard port on.  Without a controller
    // (legacy-free boards) there is nothing to program and no key ever comes.
    void Init();
    // Moves the bytes the controller holds into the buffer, a bounded number
    // per call.
    void Poll();
    bool Peek(platform::KeyStroke* key) {
        Poll();
        if (head_ == tail_) return false;
        if (key != nullptr) *key = ring_[head_];
        return true;
    }
    bool Take(platform::KeyStroke* key);
    // Drops every keystroke typed so far.
    void Discard();
    // False on a board without a keyboard controller.
    bool Present() const { return present_; }

private:
    void Push(platform::KeyStroke key);

    bool present_ = false;
    KeyState state_;
    platform::KeyStroke ring_[kCapacity + 1] = {};
    int head_ = 0;
    int tail_ = 0;
};

}  // namespace pc
