// The small operations on the drive records: clearing counters and times,
// storing a test's times, and composing the error code.
#include <cstring>

#include "app/talq.h"

namespace {

constexpr int kHours = 0;
constexpr int kMinutes = 1;
constexpr int kSeconds = 2;

constexpr int kDigitBase = '0';

}  // namespace

void CTalq::ResetBadBlocks(int position) {
    DriveRecord& record = records[position];
    record.badBlockCount = 0;
    record.currentStep = 0;
}

void CTalq::ClearTimes(int position) {
    DriveRecord& record = records[position];
    // The seven time triples lie back to back, quickStart to totalElapsed.
    constexpr size_t kTimeBytes =
        offsetof(DriveRecord, totalElapsed) + sizeof(record.totalElapsed) - offsetof(DriveRecord, quickStart);
    static_assert(kTimeBytes == 21);
    std::memset(record.quickStart, 0, kTimeBytes);
}

void CTalq::StoreTestTimes(int position, TestPhase phase) {
    DriveRecord& record = records[position];
    const ClockTime& startBcd = clockTime[kSlotTestStart];
    const ClockTime& endBcd = clockTime[kSlotTestEnd];
    const uint8_t start[3] = {static_cast<uint8_t>(FromBcd(startBcd.hours)),
                              static_cast<uint8_t>(FromBcd(startBcd.minutes)),
                              static_cast<uint8_t>(FromBcd(startBcd.seconds))};
    const uint8_t end[3] = {static_cast<uint8_t>(FromBcd(endBcd.hours)),
                            static_cast<uint8_t>(FromBcd(endBcd.minutes)),
                            static_cast<uint8_t>(FromBcd(endBcd.seconds))};

    int endSeconds = end[kSeconds];
    int minuteBorrow = 0;
    if (endSeconds < start[kSeconds]) {
        endSeconds += 60;
        minuteBorrow = 1;
    }
    int endMinutes = end[kMinutes] - minuteBorrow;
    int hourBorrow = 0;
    if (endMinutes < start[kMinutes]) {
        endMinutes += 60;
        hourBorrow = 1;
    }
    int hours = end[kHours] - hourBorrow - start[kHours];
    // Only times of day are recorded: a test that ran across midnight ends
    // "earlier" than it started, and its true duration is a day longer.
    if (hours < 0) hours += 24;

    const uint8_t elapsed[3] = {static_cast<uint8_t>(hours), static_cast<uint8_t>(endMinutes - start[kMinutes]),
                                static_cast<uint8_t>(endSeconds - start[kSeconds])};
    const bool quick = phase == TestPhase::Quick;
    std::memcpy(quick ? record.quickStart : record.compStart, start, sizeof start);
    std::memcpy(quick ? record.quickEnd : record.compEnd, end, sizeof end);
    std::memcpy(quick ? record.quickElapsed : record.compElapsed, elapsed, sizeof elapsed);
}

void CTalq::SetOutcome(int position, uint8_t passed, uint8_t group, uint8_t detail) {
    DriveRecord& record = records[position];
    record.errorCode = static_cast<uint16_t>(group * 256 + detail);
    if (blocksRestorable == 1) {
        record.result = kResultRestorable;
    } else {
        record.result = passed == 1 ? kResultPassed : kResultFailed;
    }
    ComposeCodeSuffix(position);
}

void CTalq::ComposeCodeSuffix(int position) {
    DriveRecord& record = records[position];
    // The third character of the model designation, after "ZORVALE" and a blank.
    record.codeModelChar = record.model[10];

    // The last three serial characters taken as digits, summed in 8 bits:
    // characters that are not digits wrap the sum modulo 256.
    uint8_t sum = static_cast<uint8_t>(record.serial[17] + record.serial[18] + record.serial[19] - 3 * kDigitBase);
    char text[4];
    int length = 0;
    if (sum >= 100) text[length++] = static_cast<char>(kDigitBase + sum / 100);
    if (sum >= 10) text[length++] = static_cast<char>(kDigitBase + sum / 10 % 10);
    text[length++] = static_cast<char>(kDigitBase + sum % 10);
    text[length] = 0;
    record.codeSerialDigit = sum >= 10 ? text[1] : text[0];
}
