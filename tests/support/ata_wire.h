// The register values the tests speak, written from the ATA standard and the
// maker's command descriptions rather than taken from the program's own
// table, so that a wrong value in the program fails a test instead of
// agreeing with itself.
#pragma once

#include <cstdint>

namespace wire {

// Opcodes, in numeric order.
constexpr uint8_t kOpReadSectors = 0x20;
constexpr uint8_t kOpReadLong = 0x22;
constexpr uint8_t kOpWriteSectors = 0x30;
constexpr uint8_t kOpWriteLong = 0x32;
constexpr uint8_t kOpReadVerify = 0x40;
constexpr uint8_t kOpWriteLogArea = 0x64;      // vendor: the extended record's two sectors
constexpr uint8_t kOpSeek = 0x70;
constexpr uint8_t kOpUnknown = 0x8A;           // no drive implements it
constexpr uint8_t kOpSmart = 0xB0;
constexpr uint8_t kOpGuard = 0xC1;             // vendor: enables the vendor commands
constexpr uint8_t kOpReadPages = 0xC2;         // vendor: error lists, log area read-back
constexpr uint8_t kOpReadBuffer = 0xE4;
constexpr uint8_t kOpWriteBuffer = 0xE8;
constexpr uint8_t kOpIdentify = 0xEC;
constexpr uint8_t kOpSetFeatures = 0xEF;
constexpr uint8_t kOpReadSense = 0xFB;         // vendor: sense data of the last error
constexpr uint8_t kOpReadCompactLog = 0xFC;    // vendor
constexpr uint8_t kOpWriteCompactLog = 0xFD;   // vendor

// Status register bits.
constexpr uint8_t kStatusErr = 0x01;  // the command ended with an error

// Error register bits.
constexpr uint8_t kErrorAbrt = 0x04;  // the command was aborted
constexpr uint8_t kErrorUnc = 0x40;   // the data could not be read

// SMART subcommands (features register) and the key in LBA mid / high.
constexpr uint8_t kSubSmartReadData = 0xD0;
constexpr uint8_t kSubSmartReadThresholds = 0xD1;
constexpr uint8_t kSubSmartEnable = 0xD8;
constexpr uint8_t kSubSmartReturnStatus = 0xDA;
constexpr uint8_t kSmartKeyMid = 0x4F;
constexpr uint8_t kSmartKeyHigh = 0xC2;

}  // namespace wire
