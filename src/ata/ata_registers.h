// The register vocabulary of the system, named once: ports, register bits,
// device register values, every opcode the system sends with its
// subcommands and feature codes, and the sizes of a data phase.
#pragma once

#include <cstdint>

namespace ata {

// 1. Ports.  Every port of the secondary channel is the primary port minus
// kSecondaryChannelShift.
constexpr uint16_t kPrimaryCommandBlock = 0x1F0;
constexpr uint16_t kPrimaryControlBlock = 0x3F6;
constexpr uint16_t kSecondaryChannelShift = 0x80;

// 2. Offsets in the command block.  Reading and writing the same offset reach
// different registers where two names are given.  The control block has one
// port: read alternate status, write device control.
constexpr uint16_t kRegData = 0;            // 16-bit data port
constexpr uint16_t kRegErrorFeatures = 1;   // read: error, write: features
constexpr uint16_t kRegSectorCount = 2;
constexpr uint16_t kRegLbaLow = 3;          // sector number / LBA 0-7
constexpr uint16_t kRegLbaMid = 4;          // cylinder low / LBA 8-15
constexpr uint16_t kRegLbaHigh = 5;         // cylinder high / LBA 16-23
constexpr uint16_t kRegDevice = 6;          // device/head
constexpr uint16_t kRegStatusCommand = 7;   // read: status, write: command

// 3. Status register (and alternate status).
constexpr uint8_t kStatusErr = 0x01;   // error: see the error register
constexpr uint8_t kStatusDrq = 0x08;   // data request: a block is ready at the data port
constexpr uint8_t kStatusDsc = 0x10;   // seek complete (command dependent on later drives)
constexpr uint8_t kStatusDf = 0x20;    // device fault
constexpr uint8_t kStatusDrdy = 0x40;  // device ready for commands
constexpr uint8_t kStatusBsy = 0x80;   // busy: no other bit is valid
// A device ready to take a command: BSY clear, DRDY set and no device
// fault.  Bit 4 (seek complete on early drives) is left out: later drives
// leave it clear after an aborted command, and demanding it would make every
// later command wait out its whole limit.
constexpr uint8_t kReadyMask = kStatusBsy | kStatusDrdy | kStatusDf;
constexpr uint8_t kReadyValue = kStatusDrdy;

// 4. Error register values that have their own text.
constexpr uint8_t kErrorAmnf = 0x01;   // address mark not found
constexpr uint8_t kErrorTk0nf = 0x02;  // track 0 not found
constexpr uint8_t kErrorAbrt = 0x04;   // command aborted
constexpr uint8_t kErrorCorr = 0x08;   // data corrected (recovered error)
constexpr uint8_t kErrorIdnf = 0x10;   // ID not found
constexpr uint8_t kErrorUnc = 0x40;    // uncorrectable data
constexpr uint8_t kErrorIcrc = 0x80;   // interface CRC error

// 5. Device control register.
constexpr uint8_t kControlNone = 0x00;  // SRST off, device interrupts not masked
constexpr uint8_t kControlSrst = 0x04;  // software reset of both devices of the channel

// 6. Device register: the value a command starts from, and the select bit.
constexpr uint8_t kDeviceChsBase = 0xA0;  // commands by cylinder/head/sector or without an address
constexpr uint8_t kDeviceLbaBase = 0xE0;  // 28-bit LBA commands; bits 3-0 carry LBA 27-24
constexpr uint8_t kDeviceLba = 0x40;      // the address registers hold a 28-bit LBA
constexpr uint8_t kDeviceSlave = 0x10;    // device 1 of the channel
constexpr uint8_t kDeviceCompactOld = 0x40;  // compact log commands of the older families

// 7. Opcodes, in numeric order.
constexpr uint8_t kCmdReadSectors = 0x20;      // READ SECTORS (PIO data-in)
constexpr uint8_t kCmdReadLong = 0x22;         // READ LONG: data plus ECC bytes
constexpr uint8_t kCmdWriteSectors = 0x30;     // WRITE SECTORS (PIO data-out)
constexpr uint8_t kCmdWriteLong = 0x32;        // WRITE LONG: data plus ECC bytes
constexpr uint8_t kCmdReadVerify = 0x40;       // READ VERIFY SECTORS, no data
constexpr uint8_t kCmdWriteLogArea = 0x64;     // vendor: write the log area (2 sectors)
constexpr uint8_t kCmdSeek = 0x70;             // SEEK
constexpr uint8_t kCmdSmart = 0xB0;            // SMART: one sector whatever the count says
constexpr uint8_t kCmdUnlockVendor = 0xC1;     // vendor: guard, enables the commands that follow
constexpr uint8_t kCmdReadVendorPages = 0xC2;  // vendor: error-list pages, log area read-back
constexpr uint8_t kCmdReadBuffer = 0xE4;       // READ BUFFER: one sector of the drive's buffer
constexpr uint8_t kCmdWriteBuffer = 0xE8;      // WRITE BUFFER: one sector into the drive's buffer
constexpr uint8_t kCmdIdentify = 0xEC;         // IDENTIFY DEVICE: one sector
constexpr uint8_t kCmdSetFeatures = 0xEF;      // SET FEATURES
constexpr uint8_t kCmdReadSenseData = 0xFB;    // vendor: sense data of the last error
constexpr uint8_t kCmdReadCompactLog = 0xFC;   // vendor: read the compact log sector
constexpr uint8_t kCmdWriteCompactLog = 0xFD;  // vendor: write the compact log sector

// 8. IDENTIFY DEVICE: sector count and LBA low.
constexpr uint8_t kIdentifySectorCount = 0x01;
constexpr uint8_t kIdentifyLbaLow = 0x01;

// 9. SMART subcommands (features register), in numeric order.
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

// 10. SET FEATURES codes (features register), in numeric order; LBA low
// carries 01h.
constexpr uint8_t kFeatureEnableWriteCache = 0x02;
constexpr uint8_t kFeatureDisableReadAhead = 0x55;
constexpr uint8_t kFeatureDisableWriteCache = 0x82;
constexpr uint8_t kFeatureEnableReadAhead = 0xAA;
constexpr uint8_t kSetFeaturesLbaLow = 0x01;

// 11. Vendor commands.  Guard C1h: five bytes the drive checks, carried in
// features, sector count, LBA low, LBA mid and LBA high, in this order; the
// same for every drive and family.
constexpr uint8_t kGuardBytes[5] = {0x5A, 0xA5, 0xC3, 0x3C, 0x96};
// C2h page selectors (features register), in numeric order.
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
constexpr uint16_t kSenseSectors = 1;       // FBh
constexpr uint16_t kCompactLogSectors = 1;  // FCh, FDh

// 12. Sizes of a data phase.
constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kDwordsPerSector = kSectorBytes / 4;
constexpr uint16_t kCountZeroSectors = 256;  // a sector count register of 0 means 256

// Port of register `offset` on `channel` (0 primary, non-zero secondary).
constexpr uint16_t CommandPort(uint8_t channel, uint16_t offset) {
    return static_cast<uint16_t>(kPrimaryCommandBlock + offset -
                                 (channel ? kSecondaryChannelShift : 0));
}
constexpr uint16_t ControlPort(uint8_t channel) {
    return static_cast<uint16_t>(kPrimaryControlBlock - (channel ? kSecondaryChannelShift : 0));
}

}  // namespace ata
