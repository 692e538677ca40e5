// The ATA opcodes, SMART subcommands and vendor page selectors the
// pass-through drive knows, and the register bits it reports.
#pragma once

#include <cstdint>

namespace passthrough {

// Opcodes, in numeric order.
constexpr uint8_t kCmdReadSectors = 0x20;         // READ SECTORS
constexpr uint8_t kCmdReadSectorsNoRetry = 0x21;
constexpr uint8_t kCmdWriteSectors = 0x30;        // WRITE SECTORS
constexpr uint8_t kCmdWriteSectorsNoRetry = 0x31;
constexpr uint8_t kCmdReadVerify = 0x40;          // READ VERIFY SECTORS
constexpr uint8_t kCmdReadVerifyNoRetry = 0x41;
constexpr uint8_t kCmdVendorLogWrite = 0x64;      // vendor: write the log area, 2 sectors
constexpr uint8_t kCmdSeek = 0x70;                // SEEK
constexpr uint8_t kCmdSmart = 0xB0;               // SMART (subcommand in features)
constexpr uint8_t kCmdVendorGuard = 0xC1;         // vendor: guard, enables the others
constexpr uint8_t kCmdVendorReadPages = 0xC2;     // vendor: read pages (selector in features)
constexpr uint8_t kCmdReadBuffer = 0xE4;          // READ BUFFER, 1 sector
constexpr uint8_t kCmdFlushCache = 0xE7;          // FLUSH CACHE
constexpr uint8_t kCmdWriteBuffer = 0xE8;         // WRITE BUFFER, 1 sector
constexpr uint8_t kCmdIdentify = 0xEC;            // IDENTIFY DEVICE, 1 sector
constexpr uint8_t kCmdSetFeatures = 0xEF;         // SET FEATURES
constexpr uint8_t kCmdVendorSense = 0xFB;         // vendor: sense data of the last error, 1 sector
constexpr uint8_t kCmdVendorCompactRead = 0xFC;   // vendor: read the compact log sector
constexpr uint8_t kCmdVendorCompactWrite = 0xFD;  // vendor: write the compact log sector

// SMART subcommands (features).
constexpr uint8_t kSmartReadData = 0xD0;
constexpr uint8_t kSmartReadThresholds = 0xD1;
constexpr uint8_t kSmartEnable = 0xD8;
constexpr uint8_t kSmartDisable = 0xD9;
constexpr uint8_t kSmartReturnStatus = 0xDA;

// Vendor page selectors of C2h (features) and their lengths.
constexpr uint8_t kPageErrorList = 0x0F;
constexpr uint8_t kPageErrorList31 = 0x31;
constexpr uint8_t kPageErrorList32 = 0x32;
constexpr uint8_t kPageLogArea = 0xA0;
constexpr uint32_t kErrorListSectors = 8;
constexpr uint32_t kLogAreaSectors = 2;

// Status register.
constexpr uint8_t kStatusBsy = 0x80;
constexpr uint8_t kStatusDrdy = 0x40;
constexpr uint8_t kStatusDf = 0x20;
constexpr uint8_t kStatusDsc = 0x10;
constexpr uint8_t kStatusDrq = 0x08;
constexpr uint8_t kStatusErr = 0x01;
constexpr uint8_t kStatusReady = kStatusDrdy | kStatusDsc;

// Error register.
constexpr uint8_t kErrorAbrt = 0x04;
constexpr uint8_t kErrorIdnf = 0x10;
constexpr uint8_t kErrorUnc = 0x40;
constexpr uint8_t kErrorDiagnosticPassed = 0x01;  // after a reset

// Device register.
constexpr uint8_t kDeviceLbaHigh = 0x0F;  // LBA bits 24-27
constexpr uint8_t kDeviceSelect = 0x10;
constexpr uint8_t kDeviceLba = 0x40;

}  // namespace passthrough
