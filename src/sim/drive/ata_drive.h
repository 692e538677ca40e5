// One simulated ATA drive: a state machine driven by the port accesses of
// its channel.  A command register write starts a command; BSY holds for a
// modelled time on the machine clock; data phases raise DRQ per 512-byte
// block; completion sets the registers, ERR and the error register.
//
// Commands are dispatched through a table of {opcode, handler, flags}
// (drive_commands.cpp registers the standard ATA commands, vendor_commands.cpp
// the vendor ones).  A handler reads the command's registers and calls
// exactly one of Complete, Fail, BeginDataIn or BeginDataOut.  Time passes
// lazily: the drive looks at the clock whenever it is accessed.  Injected
// faults are rules (drive_faults.h, applied by FaultRuleSet) the drive looks
// at in two places only: before a command's handler runs, and at the
// boundaries of its data blocks; a drive without rules pays one test per
// command.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/task_file.h"
#include "sim/core/clock.h"
#include "sim/drive/channel_device.h"
#include "sim/drive/command_trace.h"
#include "sim/drive/drive_config.h"
#include "sim/drive/drive_faults.h"
#include "sim/drive/drive_timing.h"
#include "sim/drive/fault_rule_set.h"
#include "sim/drive/identify_data.h"
#include "sim/drive/media_store.h"
#include "sim/drive/vendor_state.h"

namespace sim {

class AtaDrive;
using CommandHandler = void (*)(AtaDrive& drive);
// Fills block k of a data-in phase (Words()) or takes block k of a data-out
// phase; false when the block failed (the handler called SetFailure).
using BlockHandler = bool (*)(AtaDrive& drive, uint32_t block);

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
};

// Busy times that are not media times.
constexpr uint64_t kDataOutSetupNs = 20 * kNsPerUs;
constexpr uint64_t kUnreadableRetryNs = 100 * kNsPerMs;
constexpr uint64_t kTimeoutHoldNs = 100 * kNsPerSecond;

class AtaDrive final : public ChannelDevice {
public:
    AtaDrive(Clock& clock, const DriveConfig& config, std::string label,
             std::vector<std::string>* violations);
    AtaDrive(const AtaDrive&) = delete;
    AtaDrive& operator=(const AtaDrive&) = delete;

    // --- The channel's side: register accesses (offsets of ata_registers.h).
    // Reading Status (offset 7) clears a pending interrupt; while BSY every
    // command block register reads as Status.
    uint8_t ReadRegister(uint8_t offset) override;
    uint8_t ReadAltStatus() override;
    // The latched value of register 1..6 without side effects (what this
    // drive shows when its absent neighbour is selected).
    uint8_t ShadowRegister(uint8_t offset) const override;
    // A write of register 1..6; `selected` when the host addresses this drive.
    void WriteRegister(uint8_t offset, uint8_t value, bool selected) override;
    void WriteCommand(uint8_t opcode) override;
    uint16_t ReadData() override;
    size_t DataWordsReady() const override {
        return phase_ == Phase::DataIn ? static_cast<size_t>(wordsPerBlock_ - wordIndex_) : 0;
    }
    void ReadDataWords(uint8_t* bytes, size_t words) override;
    void WriteData(uint16_t value) override;
    void SetReset(bool asserted) override;
    bool InterruptPending() const override { return interruptPending_; }
    void CatchUp() override { Update(); }
    // Where the drive at `position` records the commands it takes, with
    // the command block as the host wrote it on the channel (a busy drive
    // keeps none of it, and a finished command leaves its results in the
    // drive's own registers).
    bool TraceTo(CommandTrace* trace, int position,
                 const std::array<uint8_t, 8>* written) override {
        trace_ = trace;
        position_ = position;
        written_ = written;
        return true;
    }

    // --- For command handlers.
    const CommandRegisters& Command() const { return command_; }
    const DriveConfig& Config() const { return config_; }
    void Complete(uint64_t busyNs);
    // Ends with ERR after `busyNs`; without a sense the last error's stays.
    void Fail(uint64_t busyNs, uint8_t error, std::optional<Sense> sense);
    void Abort();  // aborted after the command overhead (ABRT, invalid command)
    // Aborted after the command overhead, keeping the sense of the last error.
    void Refuse();
    // Data phases of `blocks` blocks of `words` words, BSY `blockNs` between
    // blocks.  `firstBusyNs` is the busy time before the first block of a
    // data-in phase, and after the first block of a data-out phase.
    void BeginDataIn(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs, BlockHandler fill,
                     uint16_t words = 256);
    void BeginDataOut(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs, BlockHandler take,
                      uint16_t words = 256);
    // Inside a block handler: the block fails with `error` (and `sense`, or
    // the last error's).
    void SetFailure(uint8_t error, std::optional<Sense> sense);
    // The signature of an ATA device and "no error detected" (01h) in the
    // error register, as a reset or a diagnostic leaves them.
    void SetSignature();
    // Reports `lba` in the LBA registers (and device low nibble) with
    // `sectorCount` in the sector count register.
    void SetAddressRegisters(uint32_t lba, uint8_t sectorCount);
    void SetLbaMidHigh(uint8_t mid, uint8_t high);
    // The data block of the current phase: bytes as on the interface (byte 0
    // is the low byte of word 0); ECC bytes of a long transfer in the low
    // byte of words 256-259.
    std::array<uint16_t, 260>& Words() { return words_; }
    void PutBlockBytes(const uint8_t* bytes, size_t count);
    void GetBlockBytes(uint8_t* bytes, size_t count) const;

    DriveTiming& Timing() { return timing_; }
    IdentifySettings& Settings() { return settings_; }
    std::array<uint8_t, 512>& Buffer() { return buffer_; }
    VendorState& Vendor() { return vendor_; }

    // --- Media (media_store.h); the shortcuts are for tests and tools.
    uint32_t Capacity() const { return config_.sectors; }
    MediaStore& Media() { return media_; }
    bool Readable(uint32_t lba) const { return media_.Readable(lba); }
    void ReadSector(uint32_t lba, uint8_t* data) const { media_.Read(lba, data); }
    const DiskImage& Image() const { return media_.Image(); }
    const Sense& LastSense() const { return lastSense_; }
    // The sense data have been read by the host: a drive that clears them
    // as a SCSI-style sense is cleared forgets them now.
    void SenseRead();
    const DriveBehaviour& Behaviour() const { return config_.behaviour; }

private:
    enum class Phase : uint8_t { Idle, Busy, DataIn, DataOut, Reset };
    enum class AfterBusy : uint8_t { Complete, InBlock, OutReady, OutBlock, ResetDone };

    void Update();
    void RunAfterBusy();
    uint8_t PollStatus();
    bool Waiting() const;
    uint8_t ReadyBits() const;
    void StartBusy(uint64_t busyNs, AfterBusy after);
    void RaiseDrq(Phase phase);
    void FinishCommand(bool interrupt);
    void EndInBlock();
    void FillInBlock();
    void SetUpBlocks(uint32_t blocks, uint64_t blockNs, BlockHandler handler, uint16_t words);
    void PowerOnState();
    void DecodeCommand(uint8_t opcode);
    bool Implemented(const CommandEntry& entry) const;
    void Violation(const std::string& text);
    // Fault rules (fault_rule_set.h): at command start, at block
    // boundaries, at the end.
    bool RulesTookCommand();
    void FailBlock(const RuleFailure& failure);
    void SetResultRegisters();
    TraceEntry Traced(uint8_t opcode) const;

    Clock& clock_;
    DriveConfig config_;
    std::string label_;
    std::vector<std::string>* violations_;
    CommandTrace* trace_ = nullptr;
    const std::array<uint8_t, 8>* written_ = nullptr;
    int position_ = 0;

    // Shadow registers as the host reads them.
    uint8_t error_ = 0;
    uint8_t features_ = 0;
    uint8_t sectorCount_ = 0;
    uint8_t lbaLow_ = 0;
    uint8_t lbaMid_ = 0;
    uint8_t lbaHigh_ = 0;
    uint8_t device_ = 0;
    uint8_t status_ = 0;

    Phase phase_ = Phase::Idle;
    AfterBusy after_ = AfterBusy::Complete;
    uint64_t busyUntil_ = 0;
    bool hung_ = false;          // BSY without an end (busy-forever, SRST held)
    bool interruptPending_ = false;
    bool stuckDrq_ = false;      // drq-kept: DRQ left on after a phase
    bool outcomeSet_ = false;    // the handler called a terminal operation
    bool failed_ = false;
    bool signatureShown_ = false;  // the error register holds a diagnostic code
    CommandRegisters command_;

    // Data phase.
    std::array<uint16_t, 260> words_{};
    uint16_t wordsPerBlock_ = 256;
    uint16_t wordIndex_ = 0;
    uint32_t blocks_ = 0;
    uint32_t blockIndex_ = 0;
    uint64_t blockNs_ = 0;
    uint64_t firstBlockNs_ = 0;
    BlockHandler blockHandler_ = nullptr;
    bool mediaCommand_ = false;
    uint32_t mediaLba_ = 0;
    uint32_t mediaCount_ = 0;

    FaultRuleSet faults_;
    MediaStore media_;
    DriveTiming timing_;
    IdentifySettings settings_;
    std::array<uint8_t, 512> buffer_{};
    Sense lastSense_;
    VendorState vendor_;
};

}  // namespace sim
