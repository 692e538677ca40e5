/*
 * Plays the machine beneath the command layer: port reads are answered from scripts a test sets
 * beforehand, and port accesses are logged as text lines that the test compares afterwards. A
 * status read looks at the offered data blocks first and at the per-port script second; block
 * reads use up the offer, which is what makes DRQ go away. Memory comes with guard bytes on both
 * sides, checked at release. An object installs itself as the platform when built and removes
 * itself when destroyed.
 */
#include "scripted_ports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace test {

namespace {

constexpr size_t kGuardBytes = 32;
constexpr uint8_t kGuardValue = 0xCD;
constexpr uint8_t kFreshMemoryValue = 0xA5;  // what a fresh block holds: not zero
// A loop that never ends shows as an exception rather than a hung test.
constexpr size_t kRunawayAccesses = 200000;

// Pads with zeros and uses capitals, so 7 with two digits gives 07. Tests compare whole trace
// lines, so this form must not change.
std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

ScriptedPorts::ScriptedPorts() { platform::Install(this); }

ScriptedPorts::~ScriptedPorts() {
    for (auto& [block, size] : blocks_) {
        std::free(block - kGuardBytes);
    }
    // The old object must be gone before a new one is built; otherwise this call would remove the
    // new one.
    platform::Install(nullptr);
}

// Replaces what was left of an earlier script for the port.
void ScriptedPorts::Answer(uint16_t port, std::vector<uint8_t> values) {
    answers_[port].assign(values.begin(), values.end());
}

void ScriptedPorts::Ticks(std::vector<uint32_t> script, uint32_t step) {
    tickScript_.assign(script.begin(), script.end());
    tickStep_ = step;
}

void ScriptedPorts::Record(std::string line) {
    if (trace_.size() >= kRunawayAccesses) {
        throw std::runtime_error("runaway: more than 200000 port accesses");
    }
    trace_.push_back(std::move(line));
}

std::vector<std::string> ScriptedPorts::ByteWrites() const {
    std::vector<std::string> writes;
    for (const std::string& line : trace_) {
        // The blank after out keeps word and block writes from matching; "out 1F7=EC" is returned
        // as "1F7=EC".
        if (line.rfind("out ", 0) == 0) {
            writes.push_back(line.substr(4));
        }
    }
    return writes;
}

size_t ScriptedPorts::Count(const std::string& line) const {
    size_t count = 0;
    for (const std::string& entry : trace_) {
        count += entry == line ? 1 : 0;
    }
    return count;
}

// From here on both status ports of the channel ignore their scripts and show DRQ until the blocks
// are used up.
void ScriptedPorts::OfferDataBlocks(uint8_t channel, uint32_t blocks) {
    offering_ = true;
    offerStatusPort_ = ata::CommandPort(channel, ata::kRegStatusCommand);
    offerControlPort_ = ata::ControlPort(channel);
    offeredBlocks_ = blocks;
}

uint8_t ScriptedPorts::InByte(uint16_t port) {
    Record("in " + Hex(port, 3));
    if (offering_ && (port == offerStatusPort_ || port == offerControlPort_)) {
        uint8_t ready = ata::kStatusDrdy | ata::kStatusDsc;
        return static_cast<uint8_t>(offeredBlocks_ > 0 ? ready | ata::kStatusDrq : ready);
    }
    auto found = answers_.find(port);
    if (found == answers_.end() || found->second.empty()) {
        return 0x00;
    }
    uint8_t value = found->second.front();
    // The last value stays and repeats, so {80h, 50h} reads as 80h, 50h, 50h and so on.
    if (found->second.size() > 1) {
        found->second.pop_front();
    }
    return value;
}

void ScriptedPorts::OutByte(uint16_t port, uint8_t value) {
    Record("out " + Hex(port, 3) + "=" + Hex(value, 2));
}

uint16_t ScriptedPorts::InWord(uint16_t port) {
    Record("inw " + Hex(port, 3));
    if (words_.empty()) {
        return 0;
    }
    uint16_t word = words_.front();
    words_.pop_front();
    return word;
}

void ScriptedPorts::OutWord(uint16_t port, uint16_t value) {
    Record("outw " + Hex(port, 3) + "=" + Hex(value, 4));
}

void ScriptedPorts::InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    Record("insd " + Hex(port, 3) + " x" + std::to_string(count));
    uint32_t blocks = count / ata::kDwordsPerSector;
    // Takes off no more than is left, since the unsigned count would wrap below 0: with 1 block
    // offered, a read of 2 leaves 0.
    offeredBlocks_ -= offeredBlocks_ < blocks ? offeredBlocks_ : blocks;
    auto* bytes = reinterpret_cast<uint8_t*>(dest);
    for (uint32_t i = 0; i < count * 4; ++i) {
        // Numbers the bytes from 1 across all calls, modulo 256, so lost or reordered data shows.
        bytes[i] = static_cast<uint8_t>(++dataInBytes_);
    }
}

void ScriptedPorts::OutDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    Record("outsd " + Hex(port, 3) + " x" + std::to_string(count));
    const auto* bytes = reinterpret_cast<const uint8_t*>(src);
    // Only block output is collected; words sent singly appear in the trace alone.
    bytesOut_.insert(bytesOut_.end(), bytes, bytes + count * 4);
}

platform::KeyStroke ScriptedPorts::KeyRead() {
    ADD_FAILURE() << "the command layer waited for a key";
    return {};
}

uint32_t ScriptedPorts::TickCount() {
    // Scripted readings come first, then each one adds the step: {100} with step 5 gives 100, 105,
    // 110. Without a script the first reading adds nothing.
    if (!tickScript_.empty()) {
        lastTick_ = tickScript_.front();
        tickScript_.pop_front();
    } else if (tickReadings_ > 0) {
        lastTick_ = (lastTick_ + tickStep_) % platform::kTicksPerDay;
    }
    ++tickReadings_;
    return lastTick_;
}

void ScriptedPorts::DelayMs(uint32_t milliseconds) {
    Record("delay " + std::to_string(milliseconds));
}

void ScriptedPorts::DosVersion(uint8_t* major, uint8_t* minor) {
    *major = 6;
    *minor = 22;
}

void* ScriptedPorts::Allocate(size_t bytes) {
    // The budget counts the bytes asked for, not the guards.
    if (used_ + bytes > budget_) {
        return nullptr;
    }
    auto* raw = static_cast<uint8_t*>(std::malloc(bytes + 2 * kGuardBytes));
    std::memset(raw, kGuardValue, kGuardBytes);
    std::memset(raw + kGuardBytes, kFreshMemoryValue, bytes);
    std::memset(raw + kGuardBytes + bytes, kGuardValue, kGuardBytes);
    used_ += bytes;
    blocks_[raw + kGuardBytes] = bytes;
    return raw + kGuardBytes;
}

void ScriptedPorts::Release(void* block) {
    // The map is keyed by the address handed out, so a null pointer counts as not allocated too.
    auto found = blocks_.find(static_cast<uint8_t*>(block));
    if (found == blocks_.end()) {
        ADD_FAILURE() << "released a block that was not allocated";
        return;
    }
    // Checks all live blocks, and has to run before the free.
    EXPECT_TRUE(GuardsIntact()) << "memory written outside a block before its release";
    used_ -= found->second;
    std::free(found->first - kGuardBytes);
    blocks_.erase(found);
}

bool ScriptedPorts::GuardsIntact() const {
    for (const auto& [block, size] : blocks_) {
        for (size_t i = 0; i < kGuardBytes; ++i) {
            // The cast keeps the index signed: it runs from -1 down to -32, the guard in front of
            // the block.
            if (block[-1 - static_cast<ptrdiff_t>(i)] != kGuardValue ||
                block[size + i] != kGuardValue) {
                return false;
            }
        }
    }
    return true;
}

void ScriptedPorts::Exit(int status) {
    std::fprintf(stderr, "the command layer ended the program with status %d\n", status);
    std::abort();
}

}  // namespace test
