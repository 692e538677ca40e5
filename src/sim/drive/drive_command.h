// A command as the simulated drive's handlers see it: the registers the
// host wrote for it, the handler types and the table of {opcode, handler,
// flags} the drive dispatches through (drive_commands.cpp registers the
// standard ATA commands, vendor_commands.cpp the vendor ones).
#pragma once

#include <array>
#include <cstdint>

#include "platform/task_file.h"
#include "sim/core/clock.h"

namespace sim {

class CommandContext;
// Runs a command: reads its registers and calls exactly one of Complete,
// Fail, Abort, Refuse, BeginDataIn or BeginDataOut.
using CommandHandler = void (*)(CommandContext& drive);
// Fills block k of a data-in phase or takes block k of a data-out phase;
// false when the block failed (the handler called SetFailure).
using BlockHandler = bool (*)(CommandContext& drive, uint32_t block);

// Command flags.
constexpr uint8_t kCmdNeedsVendorGuard = 0x01;  // refused until the guard command passed
constexpr uint8_t kCmdVendor = 0x02;            // a vendor firmware command
constexpr uint8_t kCmdBuffer = 0x04;            // WRITE BUFFER / READ BUFFER
constexpr uint8_t kCmdMedia = 0x08;             // works on the sectors from its LBA
constexpr uint8_t kCmdOneSector = 0x10;         // ... on one sector whatever the count

struct CommandEntry {
    uint8_t opcode = 0;
    CommandHandler handler = nullptr;
    uint8_t flags = 0;
};

class CommandTable {
public:
    void Register(const CommandEntry& entry) { entries_[entry.opcode] = entry; }
    const CommandEntry* Find(uint8_t opcode) const {
        return entries_[opcode].handler != nullptr ? &entries_[opcode] : nullptr;
    }

private:
    std::array<CommandEntry, 256> entries_{};
};

void RegisterStandardCommands(CommandTable& table);  // drive_commands.cpp
void RegisterVendorCommands(CommandTable& table);    // vendor_commands.cpp

// The registers of the command being executed, as the host wrote them, and
// the address they name.
struct CommandRegisters : platform::TaskFile {
    bool lbaMode = false;
    bool addressValid = true;  // false for a CHS address with sector number 0
    uint32_t lba = 0;          // decoded LBA28 or CHS address
    uint32_t count = 0;        // sector count, 0 meaning 256
    bool media = false;        // a media command: it works on the sectors from lba
    uint32_t mediaCount = 0;   // ... this many (one for a one-sector command)
};

// The busy time a handler adds for an unreadable sector: the drive's
// retries before the error shows.
constexpr uint64_t kUnreadableRetryNs = 100 * kNsPerMs;

}  // namespace sim
