// Register values of the commands the drive services send: the standard
// IDENTIFY, SMART and SET FEATURES commands and the maker's vendor commands.
// Port offsets, status bits and the opcodes the command layer treats
// specially are named in ata/ata_registers.h.
#pragma once

#include <cstdint>

#include "ata/ata_registers.h"

namespace drive {

// Opcodes, in numeric order.
constexpr uint8_t kCmdWriteLogArea = 0x64;      // vendor: write the log area (2 sectors)
constexpr uint8_t kCmdUnlockVendor = 0xC1;      // vendor: guard, enables the commands that follow
constexpr uint8_t kCmdReadVendorPages = 0xC2;   // vendor: error-list pages, log area read-back
constexpr uint8_t kCmdSetFeatures = 0xEF;       // SET FEATURES
constexpr uint8_t kCmdReadSenseData = 0xFB;     // vendor: sense data of the last error
constexpr uint8_t kCmdReadCompactLog = 0xFC;    // vendor: read the compact log sector
constexpr uint8_t kCmdWriteCompactLog = 0xFD;   // vendor: write the compact log sector

// The device register of a command addressed to no sector, for a drive
// position: A0h with the device-select bit of the position.
constexpr uint8_t DeviceSelect(int position) {
    return static_cast<uint8_t>(ata::kDeviceChs | ((position % 2) ? ata::kDeviceSlave : 0));
}
constexpr uint8_t ChannelOf(int position) { return static_cast<uint8_t>(position / 2); }
constexpr uint8_t DeviceBit(int position) {
    return (position % 2) ? ata::kDeviceSlave : 0;
}

// IDENTIFY DEVICE register values (besides the opcode and the device).
constexpr uint8_t kIdentifySectorCount = 0x01;
constexpr uint8_t kIdentifyLbaLow = 0x01;

// SMART: subcommands go to the features register, in numeric order.
constexpr uint8_t kSmartReadData = 0xD0;
constexpr uint8_t kSmartReadThresholds = 0xD1;
constexpr uint8_t kSmartReadLog = 0xD7;  // only given its count/LBA pair; never sent
constexpr uint8_t kSmartEnable = 0xD8;
constexpr uint8_t kSmartReturnStatus = 0xDA;
// The data-reading subcommands carry these values in sector count and LBA low.
constexpr uint8_t kSmartDataSectorCount = 0xDC;
constexpr uint8_t kSmartDataLbaLow = 0xFE;
// The SMART signature in LBA mid / LBA high.  RETURN STATUS answers with the
// exceeded pair when a threshold is exceeded.
constexpr uint8_t kSmartSignatureMid = 0x4F;
constexpr uint8_t kSmartSignatureHigh = 0xC2;
constexpr uint8_t kSmartExceededMid = 0xF4;
constexpr uint8_t kSmartExceededHigh = 0x2C;

// SET FEATURES: LBA low carries 01h.
constexpr uint8_t kSetFeaturesLbaLow = 0x01;

// Guard command C1h: five bytes the drive checks, carried in features, sector
// count, LBA low, LBA mid and LBA high, in this order.  The same for every
// drive and family.
constexpr uint8_t kGuardBytes[5] = {0x5A, 0xA5, 0xC3, 0x3C, 0x96};

// C2h page selectors (features register).
constexpr uint8_t kPageErrorListOld = 0x0F;  // error list of the older families
constexpr uint8_t kPageErrorList = 0x31;     // error list of the newer families
constexpr uint8_t kPageList = 0x32;          // the second list
constexpr uint8_t kPageLogArea = 0xA0;       // the extended result record
// Pages 0Fh, 31h and 32h are read with sector count 01h and eight sectors.
constexpr uint8_t kErrorPageSectorCount = 0x01;
constexpr uint16_t kErrorPageSectors = 8;

// 64h writes the log area selected by features A0h with sector count 01h;
// the record takes two sectors either way.
constexpr uint8_t kLogAreaWriteSectorCount = 0x01;
constexpr uint16_t kLogAreaSectors = 2;

// The sense sector of FBh is one sector.
constexpr uint16_t kSenseSectors = 1;
// The compact record is one sector.
constexpr uint16_t kCompactLogSectors = 1;

// The compact record's device register for the families that use neither
// A0h nor E0h.
constexpr uint8_t kDeviceCompactOld = 0x40;

}  // namespace drive
