#include "sim/drive/ata_drive.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "sim/drive/ata_registers.h"

namespace sim {
namespace {

using namespace ata;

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
    : clock_(clock),
      config_(config),
      label_(std::move(label)),
      violations_(violations),
      media_(config.image, config.sectors, config.badSectors),
      timing_(TimingParameters{config.outerRateMBps, config.innerRateMBps}, config.sectors) {
    std::vector<std::string> problems;
    faults_.Load(config, &problems);
    for (const std::string& problem : problems) Violation(problem);
    settings_.smartEnabled = config.smart.supported;
    vendor_.Configure(config);
    PowerOnState();
}

// Power-on and the end of a reset leave the same registers: the signature
// of an ATA device and "diagnostics passed".
void AtaDrive::PowerOnState() {
    SetSignature();
    device_ = config_.behaviour.signatureDevice;
    stuckDrq_ = false;
    vendor_.unlocked = false;
    if (faults_.Hangs()) {
        phase_ = Phase::Busy;
        hung_ = true;
        status_ = kStatusBsy;
        return;
    }
    phase_ = Phase::Idle;
    hung_ = false;
    status_ = ReadyBits();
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

// A device that cannot take a command yet: polling it lets time pass.
bool AtaDrive::Waiting() const {
    if (status_ & kStatusBsy) return true;
    return phase_ == Phase::Idle && !stuckDrq_ && (status_ & (kStatusDrdy | kStatusDf)) != kStatusDrdy;
}

// The status is sampled before the clock moves, so a host sees BSY at least
// once after every command, as on hardware; the next poll sees the progress.
uint8_t AtaDrive::PollStatus() {
    Update();
    const uint8_t sampled = status_;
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
    status_ = kStatusBsy;
    busyUntil_ = clock_.Now() + busyNs;
}

// A block is ready to move: DRQ up, and the next word is the block's first.
void AtaDrive::RaiseDrq(Phase phase) {
    phase_ = phase;
    wordIndex_ = 0;
    status_ = ReadyBits() | kStatusDrq;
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
            if (!blockHandler_(*this, blockIndex_)) {
                FinishCommand(true);
            } else if (++blockIndex_ == blocks_) {
                FinishCommand(true);
            } else {
                RaiseDrq(Phase::DataOut);
                interruptPending_ = true;
            }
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
    status_ = ReadyBits();
    // Later drives leave bit 4 (formerly DSC) clear after an error.
    if (failed_) {
        status_ |= kStatusErr;
        status_ &= static_cast<uint8_t>(~kStatusDsc | (config_.behaviour.errorStatus & kStatusDsc));
    }
    if (stuckDrq_) status_ |= kStatusDrq;
    if (interrupt) interruptPending_ = true;
    if (faults_.Armed()) SetResultRegisters();
    if (trace_ != nullptr) trace_->End(position_, endNs, status_, error_);
    // The drive's own invariant: ERR is set exactly when the error register
    // holds a reason (a diagnostic code is no reason).
    if (!signatureShown_ && failed_ != (error_ != 0)) {
        Violation("model invariant broken: command " + Hex(command_.command) + " ended with ERR " +
                  (failed_ ? "set" : "clear") + " and error register " + Hex(error_));
    }
}

// --- Data phases.

void AtaDrive::FillInBlock() {
    if (faults_.Armed()) {
        if (const std::optional<RuleFailure> failure =
                faults_.BlockFailure(blockIndex_, mediaCommand_)) {
            FailBlock(*failure);
            FinishCommand(true);
            return;
        }
        // Ended before its first block: the command completes without
        // error and without ever raising DRQ (the later boundaries are
        // EndInBlock's).
        if (blockIndex_ == 0 && faults_.EndsPhase(0)) {
            FinishCommand(true);
            return;
        }
    }
    if (!blockHandler_(*this, blockIndex_)) {
        FinishCommand(true);
        return;
    }
    if (faults_.Armed()) faults_.RewriteBlock(words_.data(), wordsPerBlock_, blocks_, blockIndex_);
    RaiseDrq(Phase::DataIn);
    interruptPending_ = true;
}

// The host has read the last word of a block.  The last block of a PIO
// data-in command raises no further interrupt.
void AtaDrive::EndInBlock() {
    ++blockIndex_;
    if (blockIndex_ == blocks_) {
        if (faults_.Armed() && faults_.KeepsDrq()) stuckDrq_ = true;
        FinishCommand(false);
    } else if (faults_.Armed() && faults_.EndsPhase(blockIndex_)) {
        FinishCommand(false);
    } else {
        StartBusy(blockNs_, AfterBusy::InBlock);
    }
}

void AtaDrive::SetUpBlocks(uint32_t blocks, uint64_t blockNs, BlockHandler handler,
                           uint16_t words) {
    outcomeSet_ = true;
    blocks_ = blocks;
    blockIndex_ = 0;
    blockNs_ = blockNs;
    blockHandler_ = handler;
    wordsPerBlock_ = words;
}

void AtaDrive::BeginDataIn(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs,
                           BlockHandler fill, uint16_t words) {
    SetUpBlocks(blocks, blockNs, fill, words);
    StartBusy(firstBusyNs, AfterBusy::InBlock);
}

void AtaDrive::BeginDataOut(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs,
                            BlockHandler take, uint16_t words) {
    SetUpBlocks(blocks, blockNs, take, words);
    firstBlockNs_ = firstBusyNs;
    StartBusy(kDataOutSetupNs, AfterBusy::OutReady);
}

uint16_t AtaDrive::ReadData() {
    Update();
    if (phase_ != Phase::DataIn) {
        if (!stuckDrq_) Violation("data read without DRQ");
        return stuckDrq_ ? 0 : config_.behaviour.dataWithoutDrq;
    }
    const uint16_t value = words_[wordIndex_++];
    if (wordIndex_ == wordsPerBlock_) EndInBlock();
    return value;
}

// A data-in phase stays as it is until its block's last word is read.
void AtaDrive::ReadDataWords(uint8_t* bytes, size_t words) {
    std::memcpy(bytes, &words_[wordIndex_], words * 2);
    wordIndex_ = static_cast<uint16_t>(wordIndex_ + words);
    if (wordIndex_ == wordsPerBlock_) EndInBlock();
}

void AtaDrive::WriteData(uint16_t value) {
    Update();
    if (phase_ != Phase::DataOut) {
        if (!stuckDrq_) Violation("data write without DRQ");
        return;
    }
    words_[wordIndex_++] = value;
    if (wordIndex_ == wordsPerBlock_) {
        StartBusy(blockIndex_ == 0 ? firstBlockNs_ : blockNs_, AfterBusy::OutBlock);
    }
}

// The words hold the bytes in interface order (low byte first), which is
// how a little-endian host keeps them: the block moves as it is.
static_assert(std::endian::native == std::endian::little);

void AtaDrive::PutBlockBytes(const uint8_t* bytes, size_t count) {
    std::memcpy(words_.data(), bytes, count & ~size_t{1});
}

void AtaDrive::GetBlockBytes(uint8_t* bytes, size_t count) const {
    std::memcpy(bytes, words_.data(), count & ~size_t{1});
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

void AtaDrive::Abort() { Fail(timing_.Overhead(), kErrorAbrt, kSenseInvalidCommand); }

void AtaDrive::Refuse() { Fail(timing_.Overhead(), kErrorAbrt, std::nullopt); }

void AtaDrive::SetFailure(uint8_t error, std::optional<Sense> sense) {
    failed_ = true;
    error_ = error;
    if (sense) lastSense_ = *sense;
}

void AtaDrive::SetSignature() {
    signatureShown_ = true;
    error_ = kErrorDiagnosticPassed;
    sectorCount_ = 1;
    lbaLow_ = 1;
    lbaMid_ = 0;
    lbaHigh_ = 0;
    device_ = config_.behaviour.signatureDevice;
}

void AtaDrive::SenseRead() {
    if (!config_.behaviour.senseKeptAfterRead) lastSense_ = kSenseNone;
}

void AtaDrive::SetAddressRegisters(uint32_t lba, uint8_t sectorCount) {
    sectorCount_ = sectorCount;
    if (command_.lbaMode) {
        platform::EncodeLba28(lba, &device_, &lbaHigh_, &lbaMid_, &lbaLow_);
        return;
    }
    const Geometry geometry = GeometryOf(config_.sectors);
    const uint32_t perCylinder = static_cast<uint32_t>(geometry.heads) * geometry.sectorsPerTrack;
    const uint32_t cylinder = lba / perCylinder;
    lbaLow_ = static_cast<uint8_t>(lba % geometry.sectorsPerTrack + 1);
    lbaMid_ = static_cast<uint8_t>(cylinder);
    lbaHigh_ = static_cast<uint8_t>(cylinder >> 8);
    device_ = static_cast<uint8_t>((device_ & ~kDeviceHeadMask) |
                                   ((lba / geometry.sectorsPerTrack) % geometry.heads));
}

void AtaDrive::SetLbaMidHigh(uint8_t mid, uint8_t high) {
    lbaMid_ = mid;
    lbaHigh_ = high;
}

// --- Fault rules (fault_rule_set.h): what the drive does where one acts.

// True when an abort rule ended the command.
bool AtaDrive::RulesTookCommand() {
    const std::optional<RuleFailure> abort = faults_.TakeCommand(
        RuleCommand{command_.command, command_.features, mediaCommand_, mediaLba_, mediaCount_},
        timing_);
    if (!abort) return false;
    Fail(abort->busyNs, abort->error, abort->sense);
    return true;
}

// The block about to be moved fails: on a media command the registers show
// its sector.
void AtaDrive::FailBlock(const RuleFailure& failure) {
    if (mediaCommand_) {
        SetAddressRegisters(command_.lba + blockIndex_,
                            static_cast<uint8_t>(blocks_ - blockIndex_));
    }
    SetFailure(failure.error, failure.sense);
}

void AtaDrive::SetResultRegisters() {
    platform::ResultRegisters registers{error_,   sectorCount_, lbaLow_, lbaMid_,
                                        lbaHigh_, device_,      status_};
    faults_.GiveResultRegisters(failed_, &registers);
    error_ = registers.error;
    sectorCount_ = registers.sectorCount;
    lbaLow_ = registers.lbaLow;
    lbaMid_ = registers.lbaMid;
    lbaHigh_ = registers.lbaHigh;
    device_ = registers.device;
}

// --- Commands.

void AtaDrive::DecodeCommand(uint8_t opcode) {
    command_ = CommandRegisters{};
    command_.command = opcode;
    command_.features = features_;
    command_.sectorCount = sectorCount_;
    command_.lbaLow = lbaLow_;
    command_.lbaMid = lbaMid_;
    command_.lbaHigh = lbaHigh_;
    command_.device = device_;
    command_.count = command_.Count();
    command_.lbaMode = command_.LbaMode();
    if (command_.lbaMode) {
        command_.lba = command_.Lba28();
        return;
    }
    const Geometry geometry = GeometryOf(config_.sectors);
    const uint32_t cylinder = (static_cast<uint32_t>(lbaHigh_) << 8) | lbaMid_;
    const uint32_t head = device_ & kDeviceHeadMask;
    command_.addressValid = lbaLow_ != 0 && lbaLow_ <= geometry.sectorsPerTrack;
    command_.lba = (cylinder * geometry.heads + head) * geometry.sectorsPerTrack +
                   (lbaLow_ == 0 ? 0 : lbaLow_ - 1u);
}

void AtaDrive::WriteCommand(uint8_t opcode) {
    Update();
    if (status_ & kStatusBsy) {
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
    mediaCommand_ = false;
    faults_.Disarm();
    error_ = 0;
    DecodeCommand(opcode);

    // The one "not permitted" path: unknown opcodes, a drive that is not
    // ready, vendor commands before the guard.
    const CommandEntry* entry = DriveCommandTable().Find(opcode);
    const bool ready = (ReadyBits() & (kStatusDrdy | kStatusDf)) == kStatusDrdy;
    if (entry == nullptr || !ready || !Implemented(*entry)) {
        Abort();
        return;
    }
    if ((entry->flags & kCmdNeedsVendorGuard) && !vendor_.unlocked) {
        Refuse();
        return;
    }
    mediaCommand_ = (entry->flags & kCmdMedia) != 0;
    mediaLba_ = command_.lba;
    mediaCount_ = (entry->flags & kCmdOneSector) ? 1 : command_.count;
    if (!faults_.Empty() && RulesTookCommand()) return;
    entry->handler(*this);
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
    if ((entry.flags & kCmdVendor) && !config_.behaviour.vendorCommands) return false;
    return (entry.flags & kCmdBuffer) == 0 || config_.behaviour.bufferCommands;
}

// --- Registers.

uint8_t AtaDrive::ReadRegister(uint8_t offset) {
    if (offset == kRegStatus) {
        const uint8_t status = PollStatus();
        interruptPending_ = false;
        return status;
    }
    Update();
    if (status_ & kStatusBsy) return status_;
    return ShadowRegister(offset);
}

uint8_t AtaDrive::ReadAltStatus() { return PollStatus(); }

uint8_t AtaDrive::ShadowRegister(uint8_t offset) const {
    switch (offset) {
        case kRegError: return error_;
        case kRegSectorCount: return sectorCount_;
        case kRegLbaLow: return lbaLow_;
        case kRegLbaMid: return lbaMid_;
        case kRegLbaHigh: return lbaHigh_;
        case kRegDevice: return device_;
        default: return status_;
    }
}

void AtaDrive::WriteRegister(uint8_t offset, uint8_t value, bool selected) {
    Update();
    if (status_ & kStatusBsy) {
        // A busy device ignores the command block; the host broke the protocol
        // only when it addressed this device.
        if (selected) Violation("register " + std::to_string(offset) + " written while BSY");
        return;
    }
    switch (offset) {
        case kRegFeatures: features_ = value; break;
        case kRegSectorCount: sectorCount_ = value; break;
        case kRegLbaLow: lbaLow_ = value; break;
        case kRegLbaMid: lbaMid_ = value; break;
        case kRegLbaHigh: lbaHigh_ = value; break;
        case kRegDevice: device_ = value; break;
        default: break;
    }
}

void AtaDrive::SetReset(bool asserted) {
    if (asserted) {
        if (phase_ == Phase::Reset) return;
        phase_ = Phase::Reset;
        status_ = kStatusBsy;
        hung_ = true;
        interruptPending_ = false;
        stuckDrq_ = false;
        return;
    }
    if (phase_ != Phase::Reset) return;
    hung_ = faults_.Hangs();
    StartBusy(uint64_t{config_.behaviour.resetMs} * kNsPerMs, AfterBusy::ResetDone);
}

}  // namespace sim
