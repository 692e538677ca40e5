#include "sim/ata_channel.h"

// Placeholder until the drive model lands: every channel reads as a channel
// without drives (all registers FFh, writes ignored).
namespace sim {

AtaChannel::AtaChannel(Clock& clock, const DriveConfig*, const DriveConfig*) : clock_(clock) {}
AtaChannel::~AtaChannel() = default;
uint8_t AtaChannel::ReadRegister(uint8_t) { return 0xFF; }
void AtaChannel::WriteRegister(uint8_t, uint8_t) {}
uint16_t AtaChannel::ReadData() { return 0xFFFF; }
void AtaChannel::WriteData(uint16_t) {}
uint8_t AtaChannel::ReadAlternateStatus() { return 0xFF; }
void AtaChannel::WriteDeviceControl(uint8_t) {}

}  // namespace sim
