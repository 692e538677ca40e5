/*
 * Routes port accesses to one of two drive positions, chosen by selected_, which the device
 * register sets and a reset puts back to 0. Commands and data words go to the selected drive
 * alone, while the other register writes reach both drives. At an empty position the channel makes
 * up the answer itself. Misplaced data accesses are added to violations_, the same list both
 * drives are given.
 */
#include "sim/ata_channel.h"

#include "sim/ata_registers.h"

namespace sim {
namespace {

using namespace ata;

constexpr uint8_t kFloatingBus = 0xFF;
constexpr uint16_t kFloatingData = 0xFFFF;
constexpr uint8_t kAbsentDeviceStatus = 0x00;

}  // namespace

AtaChannel::AtaChannel(Clock& clock, const DriveConfig* master, const DriveConfig* slave,
                       int index)
    : clock_(clock), name_(index == 0 ? "primary" : "secondary") {
    if (master != nullptr) {
        drives_[0] = std::make_unique<AtaDrive>(clock, *master, name_ + " master", &violations_);
    }
    if (slave != nullptr) {
        drives_[1] = std::make_unique<AtaDrive>(clock, *slave, name_ + " slave", &violations_);
    }
}

AtaChannel::~AtaChannel() = default;

// Nothing answers for the selected position: the poll costs time as a
// not-ready device's would.
uint8_t AtaChannel::AbsentStatus() {
    // The clock must move here, or a loop polling an empty position until a timeout would never
    // see time pass.
    clock_.Advance(kPollStepNs);
    return Empty() ? kFloatingBus : kAbsentDeviceStatus;
}

uint8_t AtaChannel::ReadRegister(uint8_t offset) {
    if (AtaDrive* drive = Selected()) return drive->ReadRegister(offset);
    // Status is tested before the neighbour is asked, so a present drive's status never shows at
    // the empty position.
    if (offset == kRegStatus) return AbsentStatus();
    if (AtaDrive* other = Neighbour()) return other->ShadowRegister(offset);
    return kFloatingBus;
}

uint8_t AtaChannel::ReadAlternateStatus() {
    if (AtaDrive* drive = Selected()) return drive->ReadAltStatus();
    return AbsentStatus();
}

void AtaChannel::WriteRegister(uint8_t offset, uint8_t value) {
    // A command written to an empty position is dropped without a violation.
    if (offset == kRegCommand) {
        if (AtaDrive* drive = Selected()) drive->WriteCommand(value);
        return;
    }
    for (int device = 0; device < 2; ++device) {
        if (drives_[device]) drives_[device]->WriteRegister(offset, value, device == selected_);
    }
    // Selection changes after the loop, so during a device register write both drives are still
    // told the old selection.
    if (offset == kRegDevice) selected_ = (value & kDeviceSlave) ? 1 : 0;
}

uint16_t AtaChannel::ReadData() {
    if (AtaDrive* drive = Selected()) return drive->ReadData();
    violations_.push_back(name_ + (selected_ ? " slave" : " master") +
                          ": data read at an empty position");
    return kFloatingData;
}

void AtaChannel::WriteData(uint16_t value) {
    if (AtaDrive* drive = Selected()) {
        drive->WriteData(value);
        return;
    }
    violations_.push_back(name_ + (selected_ ? " slave" : " master") +
                          ": data write at an empty position");
}

// SRST resets both devices of the channel, so master and slave cannot be
// reset apart; afterwards device 0 is selected.
void AtaChannel::WriteDeviceControl(uint8_t value) {
    const bool wasReset = (control_ & kControlSrst) != 0;
    const bool reset = (value & kControlSrst) != 0;
    // Stored before the early return, because a write that changes just nIEN must still affect
    // InterruptLine.
    control_ = value;
    if (reset == wasReset) return;
    for (auto& drive : drives_) {
        if (drive) drive->SetReset(reset);
    }
    if (reset) selected_ = 0;
}

bool AtaChannel::InterruptLine() const {
    const AtaDrive* drive = drives_[selected_].get();
    // nIEN masks the line without clearing the drive's pending state, so clearing the bit later
    // lets a still pending interrupt show.
    return drive != nullptr && drive->InterruptPending() && (control_ & kControlNien) == 0;
}

}  // namespace sim
