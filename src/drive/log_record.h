// The two forms of the result record the system writes onto a drive.
// Every field is a byte or a byte array, so the structures have no padding;
// multi-byte numbers are stored high byte first.
#pragma once

#include <cstddef>
#include <cstdint>

// One logged bad block: the command as issued and the registers after it.
struct LogEntry {
    uint8_t step;
    uint8_t command[7];    // features, sector count, LBA low, mid, high, device, command
    uint8_t restored;      // 1 once the block has been rewritten
    uint8_t registers[7];  // error, sector count, LBA low, mid, high, device, status
};
static_assert(sizeof(LogEntry) == 16);

constexpr int kLogRecordSlots = 10;

// The part both forms share; the extended form has it 6 bytes further on.
struct LogRecordBody {
    char model[40];
    char serial[20];
    char firmware[8];
    uint8_t position;
    uint8_t driveMap[2];
    uint8_t errorCode[2];
    char codeModelChar;
    char codeSerialDigit;
    uint8_t badBlockCount;
    uint8_t result;
    // Plain hours, minutes, seconds.
    uint8_t quickStart[3];
    uint8_t quickEnd[3];
    uint8_t quickElapsed[3];
    uint8_t compStart[3];
    uint8_t compEnd[3];
    uint8_t compElapsed[3];
    uint8_t totalElapsed[3];
    // When the record was built, packed BCD as the clock gives it.
    uint8_t month;
    uint8_t day;
    uint8_t century;
    uint8_t year;
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t logCount;
    LogEntry slots[kLogRecordSlots];
};
static_assert(sizeof(LogRecordBody) == 266);
static_assert(offsetof(LogRecordBody, position) == 68);
static_assert(offsetof(LogRecordBody, quickStart) == 77);
static_assert(offsetof(LogRecordBody, month) == 98);
static_assert(offsetof(LogRecordBody, logCount) == 105);
static_assert(offsetof(LogRecordBody, slots) == 106);

// One sector, written with FDh and read back with FCh.
struct CompactLogRecord {
    char signature[4];  // "TALQ"
    uint8_t formatMajor;
    uint8_t formatMinor;
    LogRecordBody body;
    uint8_t fill[240];  // FFh
};
static_assert(sizeof(CompactLogRecord) == 512);
static_assert(offsetof(CompactLogRecord, body) == 6);
static_assert(offsetof(CompactLogRecord, fill) == 272);

// Two sectors, written with 64h and read back with C2h.
struct ExtendedLogRecord {
    char tag[2];        // "QL"
    char signature[8];  // "TALQ    "
    uint8_t formatMajor;
    uint8_t formatMinor;
    LogRecordBody body;
    uint8_t fill[230];     // FFh
    uint8_t reserved[4];   // FFh (our choice; readers ignore these)
    uint8_t second[512];   // 00h
};
static_assert(sizeof(ExtendedLogRecord) == 1024);
static_assert(offsetof(ExtendedLogRecord, body) == 12);
static_assert(offsetof(ExtendedLogRecord, fill) == 278);
static_assert(offsetof(ExtendedLogRecord, reserved) == 508);
static_assert(offsetof(ExtendedLogRecord, second) == 512);

namespace logrecord {

// The program version 6.20 as major and minor bytes.
constexpr uint8_t kFormatMajor = 0x06;
constexpr uint8_t kFormatMinor = 0x14;
// Bytes of a record that carry nothing: the tail, the unused slots and the
// extended form's four reserved bytes.
constexpr uint8_t kFillByte = 0xFF;
constexpr uint8_t kSecondSectorByte = 0x00;

// Sum of two durations (hours, minutes, seconds) with the carries of 8-bit
// arithmetic: seconds and minutes of 60 or more carry into the next field.
void AddDurations(const uint8_t first[3], const uint8_t second[3], uint8_t sum[3]);

// driveMap nibbles.
constexpr uint8_t kMapTested = 0x0A;
constexpr uint8_t kMapPresent = 0x01;
constexpr uint8_t kMapNone = 0x00;

}  // namespace logrecord
