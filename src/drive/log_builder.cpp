// Building the result record from the drive record.
#include <cstring>

#include "drive/app_link.h"
#include "drive/drv_info.h"
#include "drive/log_record.h"

namespace {

constexpr uint8_t kSecondsPerMinute = 60;
constexpr uint8_t kMinutesPerHour = 60;

void StoreHighFirst(uint16_t value, uint8_t out[2]) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value & 0xFF);
}

// Each memcpy takes seven bytes in one run, so it relies on the log columns from features to
// command, and from error to status, lying side by side in that order.
void CopyLogEntry(const DriveRecord& record, int k, LogEntry* slot) {
    slot->step = record.cmdLog[k][kCmdLogStep];
    std::memcpy(slot->command, &record.cmdLog[k][kCmdLogFeatures], sizeof(slot->command));
    slot->restored = record.regLog[k][kRegLogRestored];
    std::memcpy(slot->registers, &record.regLog[k][kRegLogError], sizeof(slot->registers));
}

// The class is checked first, so a tested flag on a drive of another class still gives kMapNone.
// The flag counts only when it is exactly 1.
uint8_t MapNibble(const DriveRecord& record) {
    const bool listed =
        record.driveClass == kClassSupported || record.driveClass == kClassOtherSupplier;
    if (!listed) return logrecord::kMapNone;
    return record.tested == 1 ? logrecord::kMapTested : logrecord::kMapPresent;
}

}  // namespace

// For 0:45:50 plus 1:20:30, seconds reach 80 and become 20 carry 1, minutes reach 66 and become 6
// carry 1, and the sum is 2:06:20. Hours have no field to carry into and wrap at 256. `sum` is
// written only after the inputs it would overwrite are read, so it may be one of them.
void logrecord::AddDurations(const uint8_t first[3], const uint8_t second[3], uint8_t sum[3]) {
    uint8_t carry = 0;
    uint8_t seconds = static_cast<uint8_t>(first[2] + second[2]);
    while (seconds >= kSecondsPerMinute) {
        seconds = static_cast<uint8_t>(seconds - kSecondsPerMinute);
        ++carry;
    }
    uint8_t minutes = static_cast<uint8_t>(first[1] + second[1] + carry);
    carry = 0;
    while (minutes >= kMinutesPerHour) {
        minutes = static_cast<uint8_t>(minutes - kMinutesPerHour);
        ++carry;
    }
    sum[0] = static_cast<uint8_t>(first[0] + second[0] + carry);
    sum[1] = minutes;
    sum[2] = seconds;
}

void CDrvInfo::ComputeDriveMap(int position) {
    uint16_t map = 0;
    // Each turn moves the earlier positions up four bits, so the last one ends in the low nibble:
    // tested, present, none in a row build 0Ah, A1h, A10h. The 16 bits have room for four
    // positions.
    for (int q = 0; q < kDrivePositions; ++q) {
        map = static_cast<uint16_t>((map << 4) | MapNibble(applink::Record(*this, q)));
    }
    applink::Record(*this, position).driveMap = map;
}

// BuildRecordBody copies totalElapsed and driveMap from the drive record, so this must run before
// it or the body carries stale values.
void CDrvInfo::PrepareResultLog(int position) {
    DriveRecord& record = applink::Record(*this, position);
    logrecord::AddDurations(record.quickElapsed, record.compElapsed, record.totalElapsed);
    ComputeDriveMap(position);
}

// The clock is read after the timing block and before the date is stored,
// so the record's date and time are those of its building.
void CDrvInfo::BuildRecordBody(int position, LogRecordBody* body) {
    const DriveRecord& record = applink::Record(*this, position);
    // The texts fill their fields to the full width with no room for a closing NUL; a reader must
    // go by the field sizes.
    std::memcpy(body->model, record.model, sizeof(body->model));
    std::memcpy(body->serial, record.serial, sizeof(body->serial));
    std::memcpy(body->firmware, record.firmware, sizeof(body->firmware));
    body->position = static_cast<uint8_t>(position);
    StoreHighFirst(record.driveMap, body->driveMap);
    StoreHighFirst(record.errorCode, body->errorCode);
    body->codeModelChar = record.codeModelChar;
    body->codeSerialDigit = record.codeSerialDigit;
    body->badBlockCount = record.badBlockCount;
    body->result = record.result;
    std::memcpy(body->quickStart, record.quickStart, 3);
    std::memcpy(body->quickEnd, record.quickEnd, 3);
    std::memcpy(body->quickElapsed, record.quickElapsed, 3);
    std::memcpy(body->compStart, record.compStart, 3);
    std::memcpy(body->compEnd, record.compEnd, 3);
    std::memcpy(body->compElapsed, record.compElapsed, 3);
    std::memcpy(body->totalElapsed, record.totalElapsed, 3);

    ClockDate date;
    ClockTime time;
    applink::ReadRecordClock(*this, &date, &time);
    body->month = date.month;
    body->day = date.day;
    // The year is packed BCD, so its bytes are digit pairs: 1999h gives century 19h and year 99h.
    body->century = static_cast<uint8_t>(date.year >> 8);
    body->year = static_cast<uint8_t>(date.year & 0xFF);
    body->hours = time.hours;
    body->minutes = time.minutes;
    body->seconds = time.seconds;

    // The log never holds more than ten entries; a larger count (a damaged
    // record) would read past the slots, so only ten are copied.
    body->logCount = record.logCount;
    const int entries = record.logCount < kLogRecordSlots ? record.logCount : kLogRecordSlots;
    // Slots from `entries` upward are not touched and keep what the caller put there.
    for (int k = 0; k < entries; ++k) CopyLogEntry(record, k, &body->slots[k]);
}
