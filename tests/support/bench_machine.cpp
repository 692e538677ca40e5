/*
 * Overrides the simulated machine's port, pause, keyboard, video, output and memory calls to note
 * or steer what passes through, then hands on to sim::Machine. Notes are taken before that
 * hand-over, except for unanswered commands, which show only after it. The queries at the end read
 * the machine's own trace, and Sent and Opcodes both filter what Commands returns.
 */
#include "support/bench_machine.h"

#include <gtest/gtest.h>

#include "sim/pc/key_script.h"

namespace test {
namespace {

constexpr size_t kFirstWritesKept = 16;
// The command register of each legacy channel.
constexpr uint16_t kCommandPort[2] = {0x1F7, 0x177};

// Counts over the whole run need every entry the trace was given.
void ExpectWholeTrace(const sim::Machine& machine) {
    // The failure is non-fatal, so the caller still gets a result, built from the entries that
    // remain.
    if (machine.TraceDropped() != 0) ADD_FAILURE() << "the command trace dropped entries";
}

// Even bytes are characters and odd ones attributes. Rows are joined without a break, so a text
// may also match across the end of one row and the start of the next.
bool ScreenShows(const uint8_t* text, const std::string& wanted) {
    std::string chars;
    for (int i = 0; i < platform::kTextMemoryBytes; i += 2) chars += static_cast<char>(text[i]);
    return chars.find(wanted) != std::string::npos;
}

}  // namespace

void BenchMachine::OutByte(uint16_t port, uint8_t value) {
    if (firstWrites.size() < kFirstWritesKept) firstWrites.push_back({port, value});
    // Size plus dropped still grows when a full trace drops the entry, so an equal sum after the
    // write means that no entry was made at all.
    const uint64_t entriesBefore = Trace().size() + TraceDropped();
    sim::Machine::OutByte(port, value);
    for (int channel = 0; channel < 2; ++channel) {
        if (port == kCommandPort[channel] && Trace().size() + TraceDropped() == entriesBefore) {
            // Two positions per channel: device 1 on channel 1 is position 3.
            unansweredCommands.push_back({channel * 2 + Channel(channel).SelectedDevice(), value});
        }
    }
}

void BenchMachine::DelayMs(uint32_t milliseconds) {
    delays.push_back(milliseconds);
    if (pictureScreens) atDelays.push_back(Screen::Of(TextMemory()));
    sim::Machine::DelayMs(milliseconds);
}

bool BenchMachine::KeyCheck(platform::KeyStroke* next) {
    ++keyChecks;
    KeyWhenShown& when = typeWhenShown;
    if (!when.typed && !when.text.empty() && ScreenShows(TextMemory(), when.text)) {
        // Set before the name is looked up, so a bad key name fails the test once and not at every
        // later check.
        when.typed = true;
        const auto key = sim::KeyStrokeFromName(when.key);
        if (key.has_value()) {
            GetKeyboard().Push(*key);
        } else {
            ADD_FAILURE() << "no key named " << when.key;
        }
    }
    return sim::Machine::KeyCheck(next);
}

platform::KeyStroke BenchMachine::KeyRead() {
    if (pictureScreens) atKeyReads.push_back(Screen::Of(TextMemory()));
    // Runs after the picture is taken, so whatever the callback draws is not in it.
    if (beforeKeyWait && GetKeyboard().Empty()) beforeKeyWait();
    return sim::Machine::KeyRead();
}

void BenchMachine::SetVideoMode(uint8_t mode) {
    events.push_back("mode " + std::to_string(mode));
    sim::Machine::SetVideoMode(mode);
}

void BenchMachine::StandardOutput(const char* text, size_t length) {
    events.push_back("print");
    sim::Machine::StandardOutput(text, length);
}

void* BenchMachine::Allocate(size_t bytes) {
    // With 2 left, two calls go through and the third gets null; a negative count is never
    // changed.
    if (allocationsLeft == 0) return nullptr;
    if (allocationsLeft > 0) --allocationsLeft;
    return sim::Machine::Allocate(bytes);
}

std::vector<sim::TraceEntry> BenchMachine::Commands() const {
    ExpectWholeTrace(*this);
    std::vector<sim::TraceEntry> commands;
    for (const sim::TraceEntry& entry : Trace()) {
        if (entry.kind == sim::TraceEntry::Kind::Command) commands.push_back(entry);
    }
    return commands;
}

std::vector<sim::TraceEntry> BenchMachine::Sent(uint8_t opcode) const {
    std::vector<sim::TraceEntry> found;
    for (const sim::TraceEntry& c : Commands()) {
        if (c.command == opcode) found.push_back(c);
    }
    return found;
}

std::vector<uint8_t> BenchMachine::Opcodes() const {
    std::vector<uint8_t> opcodes;
    for (const sim::TraceEntry& c : Commands()) opcodes.push_back(c.command);
    return opcodes;
}

int BenchMachine::Resets(int channel) const {
    ExpectWholeTrace(*this);
    int resets = 0;
    for (const sim::TraceEntry& entry : Trace()) {
        // Positions 0 and 1 belong to channel 0, 2 and 3 to channel 1.
        if (entry.kind == sim::TraceEntry::Kind::Reset && entry.position / 2 == channel) ++resets;
    }
    return resets;
}

// Pauses, key checks, events, pictures and unanswered commands are kept.
void BenchMachine::ForgetCommands() {
    ClearTrace();
    firstWrites.clear();
}

}  // namespace test
