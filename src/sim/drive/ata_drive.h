// One simulated ATA drive: the protocol state machine its channel drives
// through port accesses.  A command register write starts a command; BSY
// holds for a modelled time on the machine clock; data phases raise DRQ per
// block; completion sets the registers, ERR and the error register.  Time
// passes lazily: the drive looks at the clock whenever it is accessed.
//
// The drive is split by who uses it:
// - the channel calls the ChannelDevice side below (registers, data port,
//   reset), the only public side of the state machine;
// - command handlers (drive_commands.cpp, vendor_commands.cpp) get a
//   CommandContext (command_context.h): the command's registers, its
//   outcome, the block of its data phase (DataPhase, data_phase.h) and what
//   the drive keeps (DriveStore, drive_store.h);
// - tests and tools look into the DriveStore (Store()).
// Injected faults are rules (drive_faults.h) applied by a FaultRuleSet
// (fault_rule_set.h), which the drive asks in two places only: before a
// command's handler runs, and at the boundaries of its data blocks; a drive
// without rules pays one test per command.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/task_file.h"
#include "sim/core/clock.h"
#include "sim/drive/ata_registers.h"
#include "sim/drive/channel_device.h"
#include "sim/drive/command_trace.h"
#include "sim/drive/data_phase.h"
#include "sim/drive/drive_command.h"
#include "sim/drive/drive_config.h"
#include "sim/drive/drive_faults.h"
#include "sim/drive/drive_store.h"
#include "sim/drive/fault_rule_set.h"

namespace sim {

class AtaDrive final : public ChannelDevice {
public:
    AtaDrive(Clock& clock, const DriveConfig& config, std::string label,
             std::vector<std::string>* violations);
    AtaDrive(const AtaDrive&) = delete;
    AtaDrive& operator=(const AtaDrive&) = delete;

    // --- The channel's side: register accesses (offsets of ata_registers.h).
    // Reading Status (offset 7) clears a pending interrupt; while BSY every
    // command block register reads as Status.  A drive at rest (not busy,
    // not waiting to become ready) answers at once: a host reads its
    // registers many times a command, so that case is inline.
    uint8_t ReadRegister(uint8_t offset) override {
        if (!AtRest()) return ReadRegisterMoving(offset);
        if (offset == ata::kRegStatus) interruptPending_ = false;
        return ShadowRegister(offset);
    }
    uint8_t ReadAltStatus() override { return AtRest() ? registers_.status : PollStatus(); }
    // The latched value of register 1..6 without side effects (what this
    // drive shows when its absent neighbour is selected); Status for any
    // other offset.
    uint8_t ShadowRegister(uint8_t offset) const override {
        return offset < kShadowByOffset.size() ? registers_.*kShadowByOffset[offset]
                                               : registers_.status;
    }
    // A write of register 1..6; `selected` when the host addresses this drive.
    void WriteRegister(uint8_t offset, uint8_t value, bool selected) override;
    void WriteCommand(uint8_t opcode) override;
    uint16_t ReadData() override;
    size_t DataWordsReady() const override {
        return phase_ == Phase::DataIn ? data_.WordsLeft() : 0;
    }
    // A data-in phase stays as it is until its block's last word is read.
    void ReadDataWords(uint8_t* bytes, size_t words) override {
        data_.TakeWords(bytes, words);
        if (data_.BlockMoved()) EndInBlock();
    }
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

    // --- Tests and tools: what the drive keeps (media, image, log area,
    // sense).
    DriveStore& Store() { return store_; }
    const DriveStore& Store() const { return store_; }

private:
    friend class CommandContext;  // the command handlers' side
    enum class Phase : uint8_t { Idle, Busy, DataIn, DataOut, Reset };
    enum class AfterBusy : uint8_t { Complete, InBlock, OutReady, OutBlock, ResetDone };

    // The register each offset reads when the drive is not busy.
    static constexpr std::array<uint8_t platform::ResultRegisters::*, 8> kShadowByOffset = {
        &platform::ResultRegisters::status,      &platform::ResultRegisters::error,
        &platform::ResultRegisters::sectorCount, &platform::ResultRegisters::lbaLow,
        &platform::ResultRegisters::lbaMid,      &platform::ResultRegisters::lbaHigh,
        &platform::ResultRegisters::device,      &platform::ResultRegisters::status};

    // --- Time and the phases of a command.
    void Update();
    void RunAfterBusy();
    uint8_t PollStatus();
    uint8_t ReadRegisterMoving(uint8_t offset);
    // A device that cannot take a command yet: polling it lets time pass.
    bool Waiting() const {
        if (registers_.status & ata::kStatusBsy) return true;
        return phase_ == Phase::Idle && !stuckDrq_ &&
               (registers_.status & (ata::kStatusDrdy | ata::kStatusDf)) != ata::kStatusDrdy;
    }
    // Neither the clock nor a poll can change what the registers show.
    bool AtRest() const { return phase_ != Phase::Busy && !Waiting(); }
    uint8_t ReadyBits() const;
    void StartBusy(uint64_t busyNs, AfterBusy after);
    void RaiseDrq(Phase phase);
    void FinishCommand(bool interrupt);
    void FillInBlock();
    void EndInBlock();
    void TakeOutBlock();
    bool RunBlockHandler();
    void PowerOnState();
    void DecodeCommand(uint8_t opcode);
    bool Implemented(const CommandEntry& entry) const;
    void Violation(const std::string& text);
    TraceEntry Traced(uint8_t opcode) const;
    // Fault rules: at command start, at block boundaries, at the end.
    bool RulesTookCommand();
    void FailBlock(const RuleFailure& failure);

    // --- What handlers do (through CommandContext): the command's outcome
    // and the registers it leaves.
    void Complete(uint64_t busyNs);
    void Fail(uint64_t busyNs, uint8_t error, std::optional<Sense> sense);
    void Abort();
    void Refuse();
    void BeginDataIn(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs, BlockHandler fill,
                     uint16_t words);
    void BeginDataOut(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs, BlockHandler take,
                      uint16_t words);
    void SetFailure(uint8_t error, std::optional<Sense> sense);
    void SetSignature();
    void SetAddressRegisters(uint32_t lba, uint8_t sectorCount);
    void SetLbaMidHigh(uint8_t mid, uint8_t high);

    Clock& clock_;
    std::string label_;
    std::vector<std::string>* violations_;
    CommandTrace* trace_ = nullptr;
    const std::array<uint8_t, 8>* written_ = nullptr;
    int position_ = 0;

    // The shadow registers as the host reads them, and the features
    // register as it wrote it.
    platform::ResultRegisters registers_;
    uint8_t features_ = 0;

    Phase phase_ = Phase::Idle;
    AfterBusy after_ = AfterBusy::Complete;
    uint64_t busyUntil_ = 0;
    bool hung_ = false;  // BSY without an end (busy-forever, SRST held)
    bool interruptPending_ = false;
    bool stuckDrq_ = false;    // drq-kept: DRQ left on after a phase
    bool outcomeSet_ = false;  // the handler called a terminal operation
    bool failed_ = false;
    bool signatureShown_ = false;  // the error register holds a diagnostic code
    CommandRegisters command_;

    DataPhase data_;
    FaultRuleSet faults_;
    DriveStore store_;
};

}  // namespace sim
