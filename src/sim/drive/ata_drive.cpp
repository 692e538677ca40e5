#include "sim/drive/ata_drive.h"

#include <algorithm>
#include <cstdio>

#include "sim/drive/ata_registers.h"
#include "sim/drive/command_context.h"

namespace sim {
namespace {

using namespace ata;

// The busy time before a data-out command asks for its first block.
constexpr uint64_t kDataOutSetupNs = 20 * kNsPerUs;

const CommandTable& DriveCommandTable() {
    static const CommandTable table = [] {
        CommandTable built;
        RegisterStandardCommands(built);
        RegisterVendorCommands(built);
        return built;
    }();
    return table;
}

std::string Hex(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

}  // namespace

AtaDrive::AtaDrive(Clock& clock, const DriveConfig& config, std::string label,
                   std::vector<std::string>* violations)
    : clock_(clock), label_(std::move(label)), violations_(violations), store_(config) {
    std::vector<std::string> problems;
    faults_.Load(config, &problems);
    for (const std::string& problem : problems) Violation(problem);
    PowerOnState();
}

// Power-on and the end of a reset leave the same registers: the signature
// of an ATA device and "diagnostics passed".
void AtaDrive::PowerOnState() {
    SetSignature();
    stuckDrq_ = false;
    store_.Vendor().unlocked = false;
    if (faults_.Hangs()) {
        phase_ = Phase::Busy;
        hung_ = true;
        registers_.status = kStatusBsy;
        return;
    }
    phase_ = Phase::Idle;
    hung_ = false;
    registers_.status = ReadyBits();
}

uint8_t AtaDrive::ReadyBits() const { return faults_.RestingStatus().value_or(kStatusReady); }

void AtaDrive::Violation(const std::string& text) {
    if (violations_ != nullptr) violations_->push_back(label_ + ": " + text);
}

// --- Time.

void AtaDrive::Update() {
    if (phase_ != Phase::Busy || hung_ || clock_.Now() < busyUntil_) return;
    RunAfterBusy();
}

// The status is sampled before the clock moves, so a host sees BSY at least
// once after every command, as on hardware; the next poll sees the progress.
uint8_t AtaDrive::PollStatus() {
    Update();
    const uint8_t sampled = registers_.status;
    if (!Waiting()) return sampled;
    uint64_t step = kPollStepNs;
    if (phase_ == Phase::Busy && !hung_ && busyUntil_ > clock_.Now()) {
        step = std::min(step, busyUntil_ - clock_.Now());
    }
    clock_.Advance(step);
    Update();
    return sampled;
}

void AtaDrive::StartBusy(uint64_t busyNs, AfterBusy after) {
    phase_ = Phase::Busy;
    after_ = after;
    registers_.status = kStatusBsy;
    busyUntil_ = clock_.Now() + busyNs;
}

// A block is ready to move: DRQ up, and the next word is the block's first.
void AtaDrive::RaiseDrq(Phase phase) {
    phase_ = phase;
    data_.RestartBlock();
    registers_.status = ReadyBits() | kStatusDrq;
}

void AtaDrive::RunAfterBusy() {
    switch (after_) {
        case AfterBusy::Complete:
            FinishCommand(true);
            break;
        case AfterBusy::InBlock:
            FillInBlock();
            break;
        case AfterBusy::OutReady:
            RaiseDrq(Phase::DataOut);
            break;
        case AfterBusy::OutBlock:
            TakeOutBlock();
            break;
        case AfterBusy::ResetDone:
            PowerOnState();
            break;
    }
}

void AtaDrive::FinishCommand(bool interrupt) {
    // After BSY the command ended when its busy time ran out.
    const uint64_t endNs = phase_ == Phase::Busy ? busyUntil_ : clock_.Now();
    phase_ = Phase::Idle;
    registers_.status = ReadyBits();
    // Later drives leave bit 4 (formerly DSC) clear after an error.
    if (failed_) {
        registers_.status |= kStatusErr;
        registers_.status &=
            static_cast<uint8_t>(~kStatusDsc | (store_.Behaviour().errorStatus & kStatusDsc));
    }
    if (stuckDrq_) registers_.status |= kStatusDrq;
    if (interrupt) interruptPending_ = true;
    if (faults_.Armed()) faults_.GiveResultRegisters(failed_, &registers_);
    if (trace_ != nullptr) trace_->End(position_, endNs, registers_.status, registers_.error);
    // The drive's own invariant: ERR is set exactly when the error register
    // holds a reason (a diagnostic code is no reason).
    if (!signatureShown_ && failed_ != (registers_.error != 0)) {
        Violation("model invariant broken: command " + Hex(command_.command) + " ended with ERR " +
                  (failed_ ? "set" : "clear") + " and error register " + Hex(registers_.error));
    }
}

// --- Data phases (the blocks themselves are in data_).

// The handler fills or takes the current block; false when it failed it.
bool AtaDrive::RunBlockHandler() {
    CommandContext context(*this);
    return data_.Handler()(context, data_.Block());
}

void AtaDrive::FillInBlock() {
    if (faults_.Armed()) {
        if (const std::optional<RuleFailure> failure =
                faults_.BlockFailure(data_.Block(), command_.media)) {
            FailBlock(*failure);
            FinishCommand(true);
            return;
        }
        // Ended before its first block: the command completes without
        // error and without ever raising DRQ (the later boundaries are
        // EndInBlock's).
        if (data_.Block() == 0 && faults_.EndsPhase(0)) {
            FinishCommand(true);
            return;
        }
    }
    if (!RunBlockHandler()) {
        FinishCommand(true);
        return;
    }
    if (faults_.Armed()) faults_.RewriteBlock(data_);
    RaiseDrq(Phase::DataIn);
    interruptPending_ = true;
}

// The host has read the last word of a block.  The last block of a PIO
// data-in command raises no further interrupt.
void AtaDrive::EndInBlock() {
    if (data_.NextBlock()) {
        if (faults_.Armed() && faults_.KeepsDrq()) stuckDrq_ = true;
        FinishCommand(false);
    } else if (faults_.Armed() && faults_.EndsPhase(data_.Block())) {
        FinishCommand(false);
    } else {
        StartBusy(data_.BlockNs(), AfterBusy::InBlock);
    }
}

// The host has written a block and the drive's busy time for it is over.
void AtaDrive::TakeOutBlock() {
    if (!RunBlockHandler() || data_.NextBlock()) {
        FinishCommand(true);
        return;
    }
    RaiseDrq(Phase::DataOut);
    interruptPending_ = true;
}

void AtaDrive::BeginDataIn(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs,
                           BlockHandler fill, uint16_t words) {
    outcomeSet_ = true;
    data_.Begin(blocks, blockNs, 0, fill, words);
    StartBusy(firstBusyNs, AfterBusy::InBlock);
}

void AtaDrive::BeginDataOut(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs,
                            BlockHandler take, uint16_t words) {
    outcomeSet_ = true;
    data_.Begin(blocks, blockNs, firstBusyNs, take, words);
    StartBusy(kDataOutSetupNs, AfterBusy::OutReady);
}

uint16_t AtaDrive::ReadData() {
    Update();
    if (phase_ != Phase::DataIn) {
        if (!stuckDrq_) Violation("data read without DRQ");
        return stuckDrq_ ? 0 : store_.Behaviour().dataWithoutDrq;
    }
    const uint16_t value = data_.TakeWord();
    if (data_.BlockMoved()) EndInBlock();
    return value;
}

void AtaDrive::WriteData(uint16_t value) {
    Update();
    if (phase_ != Phase::DataOut) {
        if (!stuckDrq_) Violation("data write without DRQ");
        return;
    }
    data_.PutWord(value);
    if (data_.BlockMoved()) StartBusy(data_.DataOutBlockNs(), AfterBusy::OutBlock);
}

// --- Outcomes.

void AtaDrive::Complete(uint64_t busyNs) {
    outcomeSet_ = true;
    StartBusy(busyNs, AfterBusy::Complete);
}

void AtaDrive::Fail(uint64_t busyNs, uint8_t error, std::optional<Sense> sense) {
    outcomeSet_ = true;
    SetFailure(error, sense);
    StartBusy(busyNs, AfterBusy::Complete);
}

void AtaDrive::Abort() { Fail(store_.Timing().Overhead(), kErrorAbrt, kSenseInvalidCommand); }

void AtaDrive::Refuse() { Fail(store_.Timing().Overhead(), kErrorAbrt, std::nullopt); }

void AtaDrive::SetFailure(uint8_t error, std::optional<Sense> sense) {
    failed_ = true;
    registers_.error = error;
    if (sense) store_.SetSense(*sense);
}

void AtaDrive::SetSignature() {
    signatureShown_ = true;
    registers_.error = kErrorDiagnosticPassed;
    registers_.sectorCount = 1;
    registers_.lbaLow = 1;
    registers_.lbaMid = 0;
    registers_.lbaHigh = 0;
    registers_.device = store_.Behaviour().signatureDevice;
}

void AtaDrive::SetAddressRegisters(uint32_t lba, uint8_t sectorCount) {
    registers_.sectorCount = sectorCount;
    if (command_.lbaMode) {
        registers_.SetLba28(lba);
        return;
    }
    const Geometry geometry = GeometryOf(store_.Capacity());
    const uint32_t perCylinder = static_cast<uint32_t>(geometry.heads) * geometry.sectorsPerTrack;
    const uint32_t cylinder = lba / perCylinder;
    registers_.lbaLow = static_cast<uint8_t>(lba % geometry.sectorsPerTrack + 1);
    registers_.lbaMid = static_cast<uint8_t>(cylinder);
    registers_.lbaHigh = static_cast<uint8_t>(cylinder >> 8);
    registers_.device = static_cast<uint8_t>((registers_.device & ~kDeviceHeadMask) |
                                             ((lba / geometry.sectorsPerTrack) % geometry.heads));
}

void AtaDrive::SetLbaMidHigh(uint8_t mid, uint8_t high) {
    registers_.lbaMid = mid;
    registers_.lbaHigh = high;
}

// --- Fault rules (fault_rule_set.h): what the drive does where one acts.

// True when an abort rule ended the command.
bool AtaDrive::RulesTookCommand() {
    const std::optional<RuleFailure> abort =
        faults_.TakeCommand(RuleCommand{command_.command, command_.features, command_.media,
                                        command_.lba, command_.mediaCount},
                            store_.Timing());
    if (!abort) return false;
    Fail(abort->busyNs, abort->error, abort->sense);
    return true;
}

// The block about to be moved fails: on a media command the registers show
// its sector.
void AtaDrive::FailBlock(const RuleFailure& failure) {
    if (command_.media) {
        SetAddressRegisters(command_.lba + data_.Block(),
                            static_cast<uint8_t>(data_.Blocks() - data_.Block()));
    }
    SetFailure(failure.error, failure.sense);
}

// --- Commands.

void AtaDrive::DecodeCommand(uint8_t opcode) {
    command_ = CommandRegisters{};
    command_.command = opcode;
    command_.features = features_;
    command_.sectorCount = registers_.sectorCount;
    command_.lbaLow = registers_.lbaLow;
    command_.lbaMid = registers_.lbaMid;
    command_.lbaHigh = registers_.lbaHigh;
    command_.device = registers_.device;
    command_.count = command_.Count();
    command_.lbaMode = command_.LbaMode();
    if (command_.lbaMode) {
        command_.lba = command_.Lba28();
        return;
    }
    const Geometry geometry = GeometryOf(store_.Capacity());
    const uint32_t cylinder = (static_cast<uint32_t>(command_.lbaHigh) << 8) | command_.lbaMid;
    const uint32_t head = command_.device & kDeviceHeadMask;
    command_.addressValid = command_.lbaLow != 0 && command_.lbaLow <= geometry.sectorsPerTrack;
    command_.lba = (cylinder * geometry.heads + head) * geometry.sectorsPerTrack +
                   (command_.lbaLow == 0 ? 0 : command_.lbaLow - 1u);
}

void AtaDrive::WriteCommand(uint8_t opcode) {
    Update();
    if (registers_.status & kStatusBsy) {
        Violation("command " + Hex(opcode) + " written while BSY");
        if (trace_ != nullptr) trace_->Ignored(Traced(opcode));
        return;
    }
    if (phase_ == Phase::DataIn || phase_ == Phase::DataOut) {
        Violation("command " + Hex(opcode) + " written during a data phase");
    }
    if (trace_ != nullptr) trace_->Begin(Traced(opcode));
    interruptPending_ = false;
    stuckDrq_ = false;
    failed_ = false;
    signatureShown_ = false;
    outcomeSet_ = false;
    faults_.Disarm();
    registers_.error = 0;
    DecodeCommand(opcode);

    // The one "not permitted" path: unknown opcodes, a drive that is not
    // ready, vendor commands before the guard.
    const CommandEntry* entry = DriveCommandTable().Find(opcode);
    const bool ready = (ReadyBits() & (kStatusDrdy | kStatusDf)) == kStatusDrdy;
    if (entry == nullptr || !ready || !Implemented(*entry)) {
        Abort();
        return;
    }
    if ((entry->flags & kCmdNeedsVendorGuard) && !store_.Vendor().unlocked) {
        Refuse();
        return;
    }
    command_.media = (entry->flags & kCmdMedia) != 0;
    command_.mediaCount = (entry->flags & kCmdOneSector) ? 1 : command_.count;
    if (!faults_.Empty() && RulesTookCommand()) return;
    CommandContext context(*this);
    entry->handler(context);
    if (!outcomeSet_) {
        Violation("model invariant broken: handler of " + Hex(opcode) + " set no outcome");
        Abort();
    }
}

TraceEntry AtaDrive::Traced(uint8_t opcode) const {
    return WrittenCommand(position_, *written_, opcode, clock_.Now());
}

// Optional command sets a drive of this kind may lack.
bool AtaDrive::Implemented(const CommandEntry& entry) const {
    if ((entry.flags & kCmdVendor) && !store_.Behaviour().vendorCommands) return false;
    return (entry.flags & kCmdBuffer) == 0 || store_.Behaviour().bufferCommands;
}

// --- Registers.

// A read of a drive that is busy or waiting to become ready.
uint8_t AtaDrive::ReadRegisterMoving(uint8_t offset) {
    if (offset == kRegStatus) {
        const uint8_t status = PollStatus();
        interruptPending_ = false;
        return status;
    }
    Update();
    if (registers_.status & kStatusBsy) return registers_.status;
    return ShadowRegister(offset);
}

void AtaDrive::WriteRegister(uint8_t offset, uint8_t value, bool selected) {
    Update();
    if (registers_.status & kStatusBsy) {
        // A busy device ignores the command block; the host broke the protocol
        // only when it addressed this device.
        if (selected) Violation("register " + std::to_string(offset) + " written while BSY");
        return;
    }
    switch (offset) {
        case kRegFeatures: features_ = value; break;
        case kRegSectorCount: registers_.sectorCount = value; break;
        case kRegLbaLow: registers_.lbaLow = value; break;
        case kRegLbaMid: registers_.lbaMid = value; break;
        case kRegLbaHigh: registers_.lbaHigh = value; break;
        case kRegDevice: registers_.device = value; break;
        default: break;
    }
}

void AtaDrive::SetReset(bool asserted) {
    if (asserted) {
        if (phase_ == Phase::Reset) return;
        phase_ = Phase::Reset;
        registers_.status = kStatusBsy;
        hung_ = true;
        interruptPending_ = false;
        stuckDrq_ = false;
        return;
    }
    if (phase_ != Phase::Reset) return;
    hung_ = faults_.Hangs();
    StartBusy(uint64_t{store_.Behaviour().resetMs} * kNsPerMs, AfterBusy::ResetDone);
}

}  // namespace sim
