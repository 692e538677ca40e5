// The types the application, the test engine and the drive services share:
// drive positions, the drive record with its clock slots, why a test failed
// (error classes), which step was running, and what SMART said.  It rests on
// the register table and the platform's task-file decoding alone.
//
// The result record written onto the drive copies a DriveRecord byte for byte,
// so the layout is packed and pinned field by field below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ata/ata_registers.h"
#include "platform/task_file.h"

// Drive positions 0..3: channel = position / 2, device = position mod 2.
constexpr int kDrivePositions = 4;

constexpr uint8_t ChannelOf(int position) { return static_cast<uint8_t>(position / 2); }
constexpr uint8_t DeviceBit(int position) { return (position % 2) ? ata::kDeviceSlave : 0; }
// Device register of a command without an address (SMART, the buffer and
// vendor commands).
constexpr uint8_t DeviceNoAddress(int position) {
    return static_cast<uint8_t>(ata::kDeviceChsBase | DeviceBit(position));
}
// Device register of a 28-bit LBA command: LBA mode, the device, LBA bits 27..24.
constexpr uint8_t DeviceForLba(int position, uint32_t lba) {
    return static_cast<uint8_t>(ata::kDeviceLbaBase | DeviceBit(position) | ((lba >> 24) & 0x0F));
}
constexpr uint8_t LbaLow(uint32_t lba) { return static_cast<uint8_t>(lba); }
constexpr uint8_t LbaMid(uint32_t lba) { return static_cast<uint8_t>(lba >> 8); }
constexpr uint8_t LbaHigh(uint32_t lba) { return static_cast<uint8_t>(lba >> 16); }
// The 28-bit LBA carried by the four address registers as the drive reports
// them, decoded as every other reader of the task file decodes it.
constexpr uint32_t LbaFromRegisters(uint8_t low, uint8_t mid, uint8_t high, uint8_t device) {
    return platform::DecodeLba28(device, high, mid, low);
}

// errorClass: why the last test failed.  The classification of a failed
// command sets 2, 3, 4, 6 and 7; the test steps set 3 (a SEEK failed) and 5.
constexpr uint8_t kErrorClassTimeout = 2;         // the failed command timed out
constexpr uint8_t kErrorClassHardware = 3;        // hardware problem (sense, or a failed SEEK)
constexpr uint8_t kErrorClassLogFull = 4;         // the tenth bad block was logged
constexpr uint8_t kErrorClassBufferMismatch = 5;  // the buffer read back different data
constexpr uint8_t kErrorClassSenseFailed = 6;     // the sense-data command failed
constexpr uint8_t kErrorClassOther = 7;           // any other failure

// StepNumber: the value of a record's currentStep while a step runs.
enum StepNumber : uint8_t {
    kStepPreSmart = 1,
    kStepBufferTest = 2,
    kStepOuterScan = 3,
    kStepInnerScan = 4,
    kStepSeekTest = 5,
    kStepPostSmart = 6,
    kStepAllAreaScan = 7,
    kStepCompPostSmart = 8,
};

// SmartOutcome values kept in smartResult (besides the table-read codes of
// CSmart, which pass).
enum SmartOutcome : uint8_t {
    kSmartFailed = 0,             // no check gives it; treated as a failure where it appears
    kSmartPassed = 1,             // no problem, or SMART cannot be used
    kSmartThresholdExceeded = 3,  // RETURN STATUS reports a threshold exceeded
    kSmartErrorHistory = 0x30,    // the drive's error history holds a fatal entry
    kSmartAttributeFailed = 0x31, // a pre-failure attribute reached its threshold
};

// The SMART outcomes that fail a test's post-SMART check (the pre-SMART
// check fails on 0 and 3 only).
constexpr bool SmartVerdictFails(uint8_t outcome) {
    return outcome == kSmartFailed || outcome == kSmartThresholdExceeded ||
           outcome == kSmartErrorHistory || outcome == kSmartAttributeFailed;
}

// Log geometry: 17 entries are reserved, at most kLogCapacity are ever filled.
constexpr int kLogEntries = 17;
constexpr int kLogEntryBytes = 9;
constexpr uint8_t kLogCapacity = 10;

// Bytes of one cmdLog entry: the command block as issued.
constexpr int kCmdLogStep = 0;
constexpr int kCmdLogFeatures = 1;
constexpr int kCmdLogSectorCount = 2;
constexpr int kCmdLogLbaLow = 3;
constexpr int kCmdLogLbaMid = 4;
constexpr int kCmdLogLbaHigh = 5;
constexpr int kCmdLogDevice = 6;
constexpr int kCmdLogCommand = 7;
// 1 when the drive named no sector the command could have failed on (an
// address outside the command's range, or a command without one): both
// entries then hold the command's own first sector, and the block is never
// rewritten.  Otherwise 0.  The result record does not carry this byte.
constexpr int kCmdLogUnrestorable = 8;

// Bytes of one regLog entry: the result registers read back after the command.
constexpr int kRegLogStep = 0;
constexpr int kRegLogError = 1;
constexpr int kRegLogSectorCount = 2;
constexpr int kRegLogLbaLow = 3;
constexpr int kRegLogLbaMid = 4;
constexpr int kRegLogLbaHigh = 5;
constexpr int kRegLogDevice = 6;  // low nibble: LBA bits 27..24
constexpr int kRegLogStatus = 7;
constexpr int kRegLogRestored = 8;  // 1 once the block has been rewritten

static_assert(kCmdLogLbaLow == kRegLogLbaLow && kCmdLogLbaMid == kRegLogLbaMid &&
              kCmdLogLbaHigh == kRegLogLbaHigh && kCmdLogDevice == kRegLogDevice);
// The LBA of a cmdLog or regLog entry (both keep the address at the same bytes).
constexpr uint32_t LoggedLba(const uint8_t* entry) {
    return LbaFromRegisters(entry[kRegLogLbaLow], entry[kRegLogLbaMid], entry[kRegLogLbaHigh],
                            entry[kRegLogDevice]);
}

// driveClass values, set at discovery.
constexpr uint8_t kClassSupported = 0;      // ZORVALE drive of a supported model
constexpr uint8_t kClassOtherSupplier = 1;
constexpr uint8_t kClassNoDrive = 2;        // identification failed
constexpr uint8_t kClassUnsupported = 3;    // ZORVALE drive of a model not supported

// result values, set by SetOutcome.
constexpr uint8_t kResultPassed = 0;
constexpr uint8_t kResultFailed = 1;
constexpr uint8_t kResultRestorable = 2;  // bad blocks few enough to restore were found

constexpr int kModelChars = 40;
constexpr int kSerialChars = 20;
constexpr int kFirmwareChars = 8;

// Which test a time or an outcome belongs to.
enum class TestPhase : uint8_t { Quick, Comprehensive };

#pragma pack(push, 1)

struct DriveRecord {
    uint8_t cmdLog[kLogEntries][kLogEntryBytes];
    uint8_t regLog[kLogEntries][kLogEntryBytes];
    // Times of day as plain numbers: hours, minutes, seconds.
    uint8_t quickStart[3];
    uint8_t quickEnd[3];
    uint8_t quickElapsed[3];
    uint8_t compStart[3];
    uint8_t compEnd[3];
    uint8_t compElapsed[3];
    uint8_t totalElapsed[3];
    uint8_t result;
    uint8_t driveClass;
    uint8_t tested;
    char model[kModelChars + 1];
    char serial[kSerialChars + 1];
    char firmware[kFirmwareChars + 1];
    uint16_t driveMap;   // one nibble per position, position 0 in the top nibble
    uint16_t errorCode;  // high byte: phase and outcome group, low byte: detail
    char codeModelChar;
    char codeSerialDigit;
    uint8_t badBlockCount;
    uint8_t logCount;
    uint8_t currentStep;
};

// One clock slot as the RTC delivers it, every field packed BCD.
struct ClockDate {
    uint8_t day;
    uint8_t month;
    uint16_t year;  // century in the high byte
};

struct ClockTime {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
};

#pragma pack(pop)

static_assert(offsetof(DriveRecord, cmdLog) == 0);
static_assert(offsetof(DriveRecord, regLog) == 153);
static_assert(offsetof(DriveRecord, quickStart) == 306);
static_assert(offsetof(DriveRecord, quickEnd) == 309);
static_assert(offsetof(DriveRecord, quickElapsed) == 312);
static_assert(offsetof(DriveRecord, compStart) == 315);
static_assert(offsetof(DriveRecord, compEnd) == 318);
static_assert(offsetof(DriveRecord, compElapsed) == 321);
static_assert(offsetof(DriveRecord, totalElapsed) == 324);
static_assert(offsetof(DriveRecord, result) == 327);
static_assert(offsetof(DriveRecord, driveClass) == 328);
static_assert(offsetof(DriveRecord, tested) == 329);
static_assert(offsetof(DriveRecord, model) == 330);
static_assert(offsetof(DriveRecord, serial) == 371);
static_assert(offsetof(DriveRecord, firmware) == 392);
static_assert(offsetof(DriveRecord, driveMap) == 401);
static_assert(offsetof(DriveRecord, errorCode) == 403);
static_assert(offsetof(DriveRecord, codeModelChar) == 405);
static_assert(offsetof(DriveRecord, codeSerialDigit) == 406);
static_assert(offsetof(DriveRecord, badBlockCount) == 407);
static_assert(offsetof(DriveRecord, logCount) == 408);
static_assert(offsetof(DriveRecord, currentStep) == 409);
static_assert(sizeof(DriveRecord) == 410);
static_assert(sizeof(ClockDate) == 4);
static_assert(sizeof(ClockTime) == 3);
