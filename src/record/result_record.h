// The result record TALQ writes onto a drive, read back: both forms (the
// compact one-sector record and the extended two-sector one) decoded into
// plain fields, with every field checked against the values the program can
// write.  Any byte pattern gives either a record or a one-line reason.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace record {

enum class RecordForm { Compact, Extended };

constexpr size_t kCompactRecordBytes = 512;
constexpr size_t kExtendedRecordBytes = 1024;
constexpr int kRecordLogSlots = 10;

struct TimeOfDay {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

struct TestTimes {
    TimeOfDay start;
    TimeOfDay end;
    TimeOfDay duration;  // hours may exceed 23
};

// The command as issued and the drive's registers after it failed.
struct BadBlockEntry {
    uint8_t step = 0;
    // features, sector count, LBA low, mid, high, device, command
    std::array<uint8_t, 7> command{};
    bool restored = false;
    // error, sector count, LBA low, mid, high, device, status
    std::array<uint8_t, 7> registers{};
    // The 28-bit LBA the drive reported (device low nibble: bits 27-24).
    uint32_t Lba() const;
};

// What a drive-map nibble says about one position.
enum class MapEntry { None, NotTested, Tested };

struct ResultRecord {
    RecordForm form = RecordForm::Compact;
    uint8_t formatMajor = 0;
    uint8_t formatMinor = 0;
    // Texts without trailing blanks and NULs.
    std::string model;
    std::string serial;
    std::string firmware;
    int position = 0;
    uint16_t driveMap = 0;
    uint16_t errorCode = 0;
    char suffix[2] = {0, 0};
    uint8_t badBlockCount = 0;
    uint8_t result = 0;  // 0 passed, 1 failed, 2 restorable bad blocks found
    TestTimes quick;
    TestTimes comprehensive;
    TimeOfDay total;
    // When the record was written (decoded from BCD).
    int year = 0;
    int month = 0;
    int day = 0;
    TimeOfDay written;
    std::vector<BadBlockEntry> badBlocks;  // the logCount filled slots

    MapEntry MapAt(int position) const;
    // "PASS", "FAIL" or "DONE", as the program's STATUS column words it.
    const char* StatusWord() const;
};

// Decodes one record of the given form; `bytes` must hold at least its size
// (512 or 1024).  False with a one-line reason when the bytes are not a
// record the program wrote.
bool DecodeRecord(const uint8_t* bytes, size_t size, RecordForm form, ResultRecord* out,
                  std::string* error);

// The error code as the program shows it: "%X" of the code.
std::string CodeText(uint16_t code);
// The code and its two suffix characters, e.g. "A101L8".
std::string ShownCode(const ResultRecord& record);
// "H:MM:SS" for durations, "HH:MM:SS" for times of day.
std::string DurationText(const TimeOfDay& time);
std::string TimeOfDayText(const TimeOfDay& time);
uint32_t Seconds(const TimeOfDay& time);

}  // namespace record
