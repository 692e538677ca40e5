#include "sim/drive/ata_channel.h"

#include "sim/drive/ata_registers.h"

namespace sim {
namespace {

using namespace ata;

constexpr uint8_t kAbsentDeviceStatus = 0x00;
constexpr uint16_t kEmptyPositionData = 0xFFFF;

// The data lines float high except where a register's pull-down holds them
// (DD7 only, so the high byte stays FFh).
uint16_t FloatingData(uint8_t floatValue) {
    return floatValue == 0 ? 0 : static_cast<uint16_t>(0xFF00 | floatValue);
}

}  // namespace

AtaChannel::AtaChannel(Clock& clock, int index, uint8_t floatValue)
    : clock_(clock), index_(index), floatValue_(floatValue), name_(index == 0 ? "primary" : "secondary") {}

AtaChannel::~AtaChannel() = default;

void AtaChannel::Attach(int device, std::unique_ptr<ChannelDevice> attached) {
    devices_[device] = std::move(attached);
    simulated_[device] = nullptr;
    NoteAnswering();
    tracesItself_[device] = devices_[device]->TraceTo(trace_, Position(device), &written_);
}

std::string AtaChannel::Label(int device) const { return name_ + (device ? " slave" : " master"); }

// Nothing answers for the selected position: the poll costs time as a
// not-ready device's would.
uint8_t AtaChannel::AbsentStatus() {
    clock_.Advance(kPollStepNs);
    return Empty() ? floatValue_ : kAbsentDeviceStatus;
}

// A device may record its own commands (the simulated drive does); for another
// the channel records what the host wrote, and ends the entry when a status
// read shows the device done.
void AtaChannel::TraceCommand(uint8_t opcode) {
    if (trace_ == nullptr || tracesItself_[selected_]) return;
    const TraceEntry written = WrittenCommand(Position(selected_), written_, opcode, clock_.Now());
    if (Selected()->TakesCommand()) {
        trace_->Begin(written);
    } else {
        trace_->Ignored(written);
    }
}

uint8_t AtaChannel::TraceEnd(uint8_t status) {
    const int position = Position(selected_);
    if (trace_ == nullptr || tracesItself_[selected_] || !trace_->Open(position) ||
        (status & (kStatusBsy | kStatusDrq)) != 0) {
        return status;
    }
    trace_->End(position, clock_.Now(), status, Selected()->ShadowRegister(kRegError));
    return status;
}

// The first read of a position's registers tells the watcher the host
// looked there, even where nothing answers.
void AtaChannel::NoteFirstRead() {
    read_[selected_] = true;
    NoteAnswering();
    if (trace_ != nullptr) trace_->Addressed(Position(selected_));
}

uint8_t AtaChannel::ReadRegisterNoted(uint8_t offset) {
    NoteRead();
    if (AtaDrive* drive = simulated_[selected_]) return drive->ReadRegister(offset);
    // A device that records its own commands ends its own trace entries, so
    // its reads are passed straight through.
    if (tracesItself_[selected_]) return devices_[selected_]->ReadRegister(offset);
    if (ChannelDevice* device = Selected()) {
        const uint8_t value = device->ReadRegister(offset);
        return offset == kRegStatus ? TraceEnd(value) : value;
    }
    if (offset == kRegStatus) return AbsentStatus();
    return EmptyPositionRegister(offset);
}

uint8_t AtaChannel::EmptyPositionRegister(uint8_t offset) {
    if (emptyKeepsRegisters_ && !Empty()) return emptyRegisters_.value[offset];
    if (ChannelDevice* other = Neighbour()) {
        other->CatchUp();
        return other->ShadowRegister(offset);
    }
    return floatValue_;
}

uint8_t AtaChannel::AlternateStatusNoted() {
    NoteRead();
    if (AtaDrive* drive = simulated_[selected_]) return drive->ReadAltStatus();
    if (tracesItself_[selected_]) return devices_[selected_]->ReadAltStatus();
    if (ChannelDevice* device = Selected()) return TraceEnd(device->ReadAltStatus());
    return AbsentStatus();
}

void AtaChannel::WriteRegister(uint8_t offset, uint8_t value) {
    if (offset == kRegCommand) {
        if (ChannelDevice* device = Selected()) {
            TraceCommand(value);
            device->WriteCommand(value);
        }
        return;
    }
    written_[offset] = value;
    for (int device = 0; device < 2; ++device) {
        if (devices_[device]) devices_[device]->WriteRegister(offset, value, device == selected_);
    }
    // The features register has no read-back; the error register is the
    // device's own.
    if (offset > kRegFeatures) emptyRegisters_.value[offset] = value;
    if (offset == kRegDevice) {
        selected_ = (value & kDeviceSlave) ? 1 : 0;
        NoteAnswering();
        if (trace_ != nullptr) trace_->Addressed(Position(selected_));
    }
}

uint16_t AtaChannel::ReadData() {
    if (ChannelDevice* device = Selected()) {
        if (trace_ == nullptr) return device->ReadData();
        const int position = Position(selected_);
        trace_->WordComing(position);
        const uint16_t word = device->ReadData();
        trace_->WordRead(position, word);
        return word;
    }
    violations_.push_back(Label(selected_) + ": data read at an empty position");
    return Empty() ? FloatingData(floatValue_) : kEmptyPositionData;
}

size_t AtaChannel::DataWordsReady() {
    const ChannelDevice* device = Selected();
    return device != nullptr ? device->DataWordsReady() : 0;
}

void AtaChannel::ReadDataWords(uint8_t* bytes, size_t words) {
    if (trace_ == nullptr) return Selected()->ReadDataWords(bytes, words);
    const int position = Position(selected_);
    trace_->WordsComing(position, static_cast<uint32_t>(words));
    Selected()->ReadDataWords(bytes, words);
    trace_->WordsRead(position, bytes, words);
}

void AtaChannel::WriteData(uint16_t value) {
    if (ChannelDevice* device = Selected()) {
        if (trace_ != nullptr) trace_->WordWritten(Position(selected_), value);
        device->WriteData(value);
        return;
    }
    violations_.push_back(Label(selected_) + ": data write at an empty position");
}

// SRST resets both devices of the channel, so master and slave cannot be
// reset apart; afterwards device 0 is selected (on most hardware).
void AtaChannel::WriteDeviceControl(uint8_t value) {
    const bool wasReset = (control_ & kControlSrst) != 0;
    const bool reset = (value & kControlSrst) != 0;
    control_ = value;
    if (reset == wasReset) return;
    if (reset && trace_ != nullptr) trace_->Reset(Position(0), clock_.Now());
    for (auto& device : devices_) {
        if (device) device->SetReset(reset);
    }
    if (reset && resetSelectsDevice0_) selected_ = 0;
    NoteAnswering();
    if (reset) emptyRegisters_ = EmptyRegisters::AfterReset();
}

bool AtaChannel::InterruptLine() const {
    const ChannelDevice* device = devices_[selected_].get();
    return device != nullptr && device->InterruptPending() && (control_ & kControlNien) == 0;
}

}  // namespace sim
