// The simulated PC every test bench runs on.  The commands the system sent
// its drives come from the machine's own command trace; on top of it the
// machine notes what the tests watch: the first port writes, the pauses and
// key checks, video-mode sets and standard output (cheap, always on),
// pictures of the screen at every pause and key read (when a test asks for
// them), a key typed when a text shows, and memory that runs out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/drive/command_trace.h"
#include "sim/pc/machine.h"
#include "support/screen_picture.h"

namespace test {

class BenchMachine : public sim::Machine {
public:
    using sim::Machine::Machine;

    void OutByte(uint16_t port, uint8_t value) override;
    void DelayMs(uint32_t milliseconds) override;
    bool KeyCheck(platform::KeyStroke* next) override;
    platform::KeyStroke KeyRead() override;
    void SetVideoMode(uint8_t mode) override;
    void StandardOutput(const char* text, size_t length) override;
    void* Allocate(size_t bytes) override;

    // --- Commands, read from the trace (software resets left out); a check
    // fails when the trace dropped entries (SetTraceCapacity).
    std::vector<sim::TraceEntry> Commands() const;
    // The commands of one opcode, in the order sent.
    std::vector<sim::TraceEntry> Sent(uint8_t opcode) const;
    std::vector<uint8_t> Opcodes() const;
    // Software resets pulsed on `channel` (0 primary, 1 secondary).
    int Resets(int channel) const;
    // Empties the trace and the first port writes: what follows is what a
    // test looks at.
    void ForgetCommands();
    // Called as each command starts, before the drive acts on it.
    void OnCommand(sim::CommandTrace::Observer observer) { ObserveCommands(std::move(observer)); }

    // --- Always noted.
    // Commands written to a position where no device stands, as (position,
    // opcode): none takes them, so the trace has no entry for them.
    std::vector<std::pair<int, uint8_t>> unansweredCommands;
    // The first port writes since the machine started or ForgetCommands() (port, value).
    std::vector<std::pair<uint16_t, uint8_t>> firstWrites;
    std::vector<uint32_t> delays;  // every pause, in order
    int keyChecks = 0;
    // "mode N" at each video-mode set, "print" at each piece of standard
    // output; a test may add its own events in between.
    std::vector<std::string> events;

    // --- Screen pictures, while `pictureScreens` is set.
    bool pictureScreens = false;
    std::vector<Screen> atDelays;    // the screen as each pause began
    std::vector<Screen> atKeyReads;  // the screen as each key read began
    // Called when the system reads a key and the buffer is empty (it has to
    // wait), before the wait.
    std::function<void()> beforeKeyWait;

    // Typed once, into the keyboard buffer, when the system first looks for
    // a key (as it does between commands) while `text` stands anywhere on
    // the screen.
    struct KeyWhenShown {
        std::string text;
        std::string key;
        bool typed = false;
    } typeWhenShown;

    // Allocations that still succeed; negative: as many as memory allows.
    int allocationsLeft = -1;
};

}  // namespace test
