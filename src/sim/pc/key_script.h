// Scripted keys: "Enter Down +500:F10 y ...".
//
// A token is a key name (Enter Esc Tab Space Backspace Up Down Left Right
// PgUp PgDn F1 ... F10, any case) or a single character standing for itself.
// A plain token is delivered when the program waits for a keystroke with an
// empty buffer.  "+N:KEY" is typed N ms of machine time after the previous
// key was delivered (after the start of the run for a first token), whether
// the program waits or not; while the program waits, the clock runs on to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sim/pc/machine.h"

namespace sim {

struct ScriptedKey {
    platform::KeyStroke key;
    bool timed = false;
    uint64_t delayMs = 0;
    std::string token;
};

// The BIOS pair of a key name or single character; nullopt when unknown.
std::optional<platform::KeyStroke> KeyStrokeFromName(const std::string& name);

// Parses a script; on a bad token returns false and names it in `error`.
bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>* keys, std::string* error);

class KeyScript {
public:
    explicit KeyScript(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {}

    // Hooks the script into the machine (its onKeyWait and clock events).
    void Attach(Machine& machine);
    bool Finished() const { return next_ >= keys_.size() && !pendingTimed_; }

private:
    void Delivered(Machine& machine);
    void ScheduleTimed(Machine& machine);
    bool OnKeyWait(Machine& machine);

    std::vector<ScriptedKey> keys_;
    size_t next_ = 0;
    bool pendingTimed_ = false;
    uint64_t pendingTime_ = 0;
};

}  // namespace sim
