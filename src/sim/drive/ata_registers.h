// Register offsets, bits and opcodes of the ATA interface as the simulated
// drives see them.  Every value the drive model uses is named here once.
#pragma once

#include <cstdint>

namespace sim::ata {

// I/O ports of the two channels: the command block's eight registers from
// the base, and the device control / alternate status register.
constexpr uint16_t kCommandBlockBase[2] = {0x1F0, 0x170};
constexpr uint16_t kControlPort[2] = {0x3F6, 0x376};
constexpr uint16_t kCommandBlockPorts = 8;

// The channel (0, 1) a port belongs to, or -1.  `*control` tells a device
// control port from a command block port, whose register is `*offset`.
inline int ChannelOfPort(uint16_t port, uint8_t* offset, bool* control) {
    for (int channel = 0; channel < 2; ++channel) {
        if (port >= kCommandBlockBase[channel] &&
            port < kCommandBlockBase[channel] + kCommandBlockPorts) {
            *offset = static_cast<uint8_t>(port - kCommandBlockBase[channel]);
            *control = false;
            return channel;
        }
        if (port == kControlPort[channel]) {
            *offset = 0;
            *control = true;
            return channel;
        }
    }
    return -1;
}

// Command block registers, offsets from the channel base.
constexpr uint8_t kRegData = 0;
constexpr uint8_t kRegError = 1;  // read: error, write: features
constexpr uint8_t kRegFeatures = 1;
constexpr uint8_t kRegSectorCount = 2;
constexpr uint8_t kRegLbaLow = 3;
constexpr uint8_t kRegLbaMid = 4;
constexpr uint8_t kRegLbaHigh = 5;
constexpr uint8_t kRegDevice = 6;
constexpr uint8_t kRegStatus = 7;  // read: status, write: command
constexpr uint8_t kRegCommand = 7;

// Status register.
constexpr uint8_t kStatusBsy = 0x80;
constexpr uint8_t kStatusDrdy = 0x40;
constexpr uint8_t kStatusDf = 0x20;
constexpr uint8_t kStatusDsc = 0x10;
constexpr uint8_t kStatusDrq = 0x08;
constexpr uint8_t kStatusErr = 0x01;
constexpr uint8_t kStatusReady = kStatusDrdy | kStatusDsc;

// Error register.
constexpr uint8_t kErrorAmnf = 0x01;
constexpr uint8_t kErrorAbrt = 0x04;
constexpr uint8_t kErrorIdnf = 0x10;
constexpr uint8_t kErrorUnc = 0x40;
// Error register after a reset: diagnostics passed.
constexpr uint8_t kErrorDiagnosticPassed = 0x01;

// Device register.
constexpr uint8_t kDeviceSlave = 0x10;
constexpr uint8_t kDeviceLba = 0x40;
constexpr uint8_t kDeviceHeadMask = 0x0F;

// Device control register.
constexpr uint8_t kControlNien = 0x02;
constexpr uint8_t kControlSrst = 0x04;

// Opcodes, in numeric order.
constexpr uint8_t kCmdReadSectors = 0x20;        // READ SECTORS
constexpr uint8_t kCmdReadSectorsNoRetry = 0x21;
constexpr uint8_t kCmdReadLong = 0x22;           // READ LONG: 512 bytes + ECC
constexpr uint8_t kCmdReadLongNoRetry = 0x23;
constexpr uint8_t kCmdWriteSectors = 0x30;       // WRITE SECTORS
constexpr uint8_t kCmdWriteSectorsNoRetry = 0x31;
constexpr uint8_t kCmdWriteLong = 0x32;          // WRITE LONG: 512 bytes + ECC
constexpr uint8_t kCmdWriteLongNoRetry = 0x33;
constexpr uint8_t kCmdReadVerify = 0x40;         // READ VERIFY SECTORS
constexpr uint8_t kCmdReadVerifyNoRetry = 0x41;
constexpr uint8_t kCmdVendorLogWrite = 0x64;     // vendor: write the log area
constexpr uint8_t kCmdSeek = 0x70;               // SEEK
constexpr uint8_t kCmdExecuteDiagnostic = 0x90;  // EXECUTE DEVICE DIAGNOSTIC
constexpr uint8_t kCmdSmart = 0xB0;              // SMART (subcommand in features)
constexpr uint8_t kCmdVendorGuard = 0xC1;        // vendor: guard, enables the others
constexpr uint8_t kCmdVendorReadPages = 0xC2;    // vendor: read pages
constexpr uint8_t kCmdReadBuffer = 0xE4;         // READ BUFFER
constexpr uint8_t kCmdFlushCache = 0xE7;         // FLUSH CACHE
constexpr uint8_t kCmdWriteBuffer = 0xE8;        // WRITE BUFFER
constexpr uint8_t kCmdIdentify = 0xEC;           // IDENTIFY DEVICE
constexpr uint8_t kCmdSetFeatures = 0xEF;        // SET FEATURES
constexpr uint8_t kCmdVendorSense = 0xFB;        // vendor: sense data of the last error
constexpr uint8_t kCmdVendorCompactRead = 0xFC;  // vendor: read the compact log sector
constexpr uint8_t kCmdVendorCompactWrite = 0xFD; // vendor: write the compact log sector

// SMART subcommands (features) and the signature in LBA mid / high.
constexpr uint8_t kSmartReadData = 0xD0;
constexpr uint8_t kSmartReadThresholds = 0xD1;
constexpr uint8_t kSmartEnable = 0xD8;
constexpr uint8_t kSmartDisable = 0xD9;
constexpr uint8_t kSmartReturnStatus = 0xDA;
constexpr uint8_t kSmartSignatureMid = 0x4F;
constexpr uint8_t kSmartSignatureHigh = 0xC2;
constexpr uint8_t kSmartExceededMid = 0xF4;
constexpr uint8_t kSmartExceededHigh = 0x2C;

// SET FEATURES codes the drives accept.
constexpr uint8_t kFeatureEnableWriteCache = 0x02;
constexpr uint8_t kFeatureSetTransferMode = 0x03;
constexpr uint8_t kFeatureDisableLookAhead = 0x55;
constexpr uint8_t kFeatureDisableWriteCache = 0x82;
constexpr uint8_t kFeatureEnableLookAhead = 0xAA;

// Sizes.
constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kSectorWords = kSectorBytes / 2;
constexpr uint32_t kEccBytes = 4;  // extra bytes of READ LONG / WRITE LONG, one per word
constexpr uint32_t kMaxLba28Sectors = 0x0FFFFFFF;

}  // namespace sim::ata
