// The BIOS keyboard buffer: 15 keystrokes, as on a PC (a 16th is dropped).
#pragma once

#include <deque>

#include "platform/platform.h"

namespace sim {

class Keyboard {
public:
    static constexpr size_t kCapacity = 15;

    // False when the buffer is full and the keystroke was lost.
    bool Push(platform::KeyStroke key) {
        if (buffer_.size() >= kCapacity) return false;
        buffer_.push_back(key);
        return true;
    }
    bool Empty() const { return buffer_.empty(); }
    size_t Size() const { return buffer_.size(); }
    platform::KeyStroke Front() const { return buffer_.front(); }
    platform::KeyStroke Pop() {
        platform::KeyStroke key = buffer_.front();
        buffer_.pop_front();
        return key;
    }

private:
    std::deque<platform::KeyStroke> buffer_;
};

}  // namespace sim
