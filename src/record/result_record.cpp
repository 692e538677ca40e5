/*
 * Checks the bytes of a result record, unpacks them into a ResultRecord, and gives its codes and
 * times as text. DecodeRecord tests size, signature and format, then passes the body, laid out
 * alike in both forms, to BodyReader. Its Read stores the plain fields and then checks in a fixed
 * order, and the first bad value ends the decoding with a reason in *error. The output is filled
 * along the way, so it counts only after a true return. The accessors and text functions expect a
 * record decoded that way.
 */
#include "record/result_record.h"

#include <cstdio>
#include <cstring>

#include "platform/library_warnings.h"
#include "platform/task_file.h"

namespace record {
namespace {

constexpr char kSignature[] = "TALQ";
constexpr char kExtendedTag[] = "QL";
// The four blanks belong to the signature: the extended form is compared over all eight bytes,
// after the two of the tag.
constexpr char kExtendedSignature[] = "TALQ    ";
constexpr uint8_t kFormatMajor = 0x06;
constexpr uint8_t kFormatMinor = 0x14;

// Where the shared body starts in each form; every body offset below is
// relative to it.
constexpr size_t kCompactBody = 6;
// Tag 2 + signature 8 + format 2 = 12; in the compact form it is signature 4 + format 2 = 6. The
// format bytes are thus the two just before the body in both.
constexpr size_t kExtendedBody = 12;

// Each field starts where the one before it ends: 0 + 40 = 40 for the serial number, 40 + 20 = 60
// for the firmware. Changing a size moves everything after it. Position, at 68, is byte 74 of a
// compact record and byte 80 of an extended one.
constexpr size_t kModel = 0;
constexpr size_t kModelBytes = 40;
constexpr size_t kSerial = 40;
constexpr size_t kSerialBytes = 20;
constexpr size_t kFirmware = 60;
constexpr size_t kFirmwareBytes = 8;
constexpr size_t kPosition = 68;
constexpr size_t kDriveMap = 69;
constexpr size_t kErrorCode = 71;
constexpr size_t kSuffix = 73;
constexpr size_t kBadBlockCount = 75;
constexpr size_t kResult = 76;
// Start, end and duration of the quick test, the same for the comprehensive test, then the total:
// 7 * 3 = 21 bytes, so the next field is at 77 + 21 = 98.
constexpr size_t kTimes = 77;  // seven times of three bytes
constexpr size_t kWritten = 98;  // month, day, century, year, hour, minute, second (BCD)
constexpr size_t kLogCount = 105;
constexpr size_t kSlots = 106;
// In a slot the step is byte 0, the command bytes start at 1, the restored flag is byte 8 and the
// registers start at 9. Slot 2 starts at 106 + 2 * 16 = 138 in the body.
constexpr size_t kSlotBytes = 16;
constexpr size_t kSlotRestored = 8;
constexpr size_t kSlotRegisters = 9;

// Where a slot's register bytes keep the address registers: the slot holds
// the drive's registers from the error register on, so each is one below
// its port offset.
constexpr uint8_t kSlotLbaLow = 2;
constexpr uint8_t kSlotLbaMid = 3;
constexpr uint8_t kSlotLbaHigh = 4;
constexpr uint8_t kSlotDevice = 5;

constexpr int kPositions = 4;
constexpr uint8_t kMapTested = 0xA;
constexpr uint8_t kMapNotTested = 0x1;
constexpr uint8_t kMapNone = 0x0;

// The codes the program stores: each group with the details it can carry.
// A 98h detail (the record could not be written) never reaches a drive.
constexpr uint8_t kFailureDetails[] = {0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x30, 0x31, 0x99};
// These are matched whole, whereas a group in kFailureGroups is only the high byte and needs a
// detail from kFailureDetails as the low one.
constexpr uint16_t kFixedCodes[] = {0xA000, 0xD202, 0xD010, 0xD111, 0xB000, 0xE202, 0xE010, 0xE111};
constexpr uint8_t kFailureGroups[] = {0xA1, 0xB1};

// A130h is no fixed code, but its high byte A1h is a group and 30h a listed detail, so it is
// known. A198h has the group but no such detail and is refused.
bool KnownCode(uint16_t code) {
    for (uint16_t fixed : kFixedCodes) {
        if (code == fixed) return true;
    }
    for (uint8_t group : kFailureGroups) {
        if (code >> 8 != group) continue;
        for (uint8_t detail : kFailureDetails) {
            if ((code & 0xFF) == detail) return true;
        }
    }
    return false;
}

std::string Hex2(unsigned value) {
    // The mask keeps the value to two digits, so the text with its "h" fits the buffer.
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFFu);
    return text;
}

// A text field without the blanks and NULs that pad it.
std::string Text(const uint8_t* bytes, size_t size) {
    while (size > 0 && (bytes[size - 1] == ' ' || bytes[size - 1] == '\0')) --size;
    // Built with its length, so a NUL inside the field stays in the string. Leading blanks stay
    // too, and a field of nothing but padding gives an empty string.
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// Takes a packed decimal byte and its allowed range: 59h gives 59, but 5Ah is refused because its
// low digit is 10. *out is set before the range is tested, so it may hold a refused value.
bool Bcd(uint8_t value, int low, int high, int* out) {
    if ((value >> 4) > 9 || (value & 0x0F) > 9) return false;
    *out = (value >> 4) * 10 + (value & 0x0F);
    return *out >= low && *out <= high;
}

// These bytes are plain binary, unlike the BCD date and time of writing: 17h here means 23.
TimeOfDay TimeAt(const uint8_t* bytes) { return {bytes[0], bytes[1], bytes[2]}; }

// Only a time of day is held to 24 hours. A duration may have hours up to 255, the most its byte
// holds.
bool ValidTime(const TimeOfDay& time, bool ofDay) {
    return (!ofDay || time.hours < 24) && time.minutes < 60 && time.seconds < 60;
}

// The fields a decoder reads, with the reason a value is refused.
class BodyReader {
public:
    // Keeps the pointers without copying. No read is checked against the size of the body, so the
    // caller must have made sure that a whole record is there.
    BodyReader(const uint8_t* body, ResultRecord* out, std::string* error)
        : body_(body), out_(out), error_(error) {}

    bool Read() {
        out_->model = Text(body_ + kModel, kModelBytes);
        out_->serial = Text(body_ + kSerial, kSerialBytes);
        out_->firmware = Text(body_ + kFirmware, kFirmwareBytes);
        out_->position = body_[kPosition];
        // Two-byte values are stored high byte first: A1h 00h is A100h.
        out_->driveMap = static_cast<uint16_t>(body_[kDriveMap] << 8 | body_[kDriveMap + 1]);
        out_->errorCode = static_cast<uint16_t>(body_[kErrorCode] << 8 | body_[kErrorCode + 1]);
        out_->suffix[0] = static_cast<char>(body_[kSuffix]);
        out_->suffix[1] = static_cast<char>(body_[kSuffix + 1]);
        out_->badBlockCount = body_[kBadBlockCount];
        out_->result = body_[kResult];
        // && stops at the first failure, so *error names the first bad field in this order and the
        // later ones are not read.
        return Check(out_->position < kPositions, "drive position", body_[kPosition]) &&
               CheckDriveMap() && Check(KnownCode(out_->errorCode), "error code", out_->errorCode, 4) &&
               Check(out_->result <= 2, "result", out_->result) && ReadTimes() && ReadWritten() &&
               ReadLog();
    }

private:
    // Hands back `good`, so that checks can be chained with &&. `digits` is 4 for two-byte values,
    // so that the message shows them whole.
    bool Check(bool good, const char* field, unsigned value, int digits = 2) {
        if (good) return true;
        char text[16];
        std::snprintf(text, sizeof text, "%0*Xh", digits, value);
        *error_ = std::string("bad ") + field + " " + text;
        return false;
    }

    bool CheckDriveMap() {
        for (int p = 0; p < kPositions; ++p) {
            // Position 0 is in the top four bits: p = 0 shifts by 12, p = 3 by 0.
            const uint8_t nibble = (out_->driveMap >> (12 - 4 * p)) & 0x0F;
            if (nibble != kMapTested && nibble != kMapNotTested && nibble != kMapNone) {
                return Check(false, "drive map", out_->driveMap, 4);
            }
        }
        return true;
    }

    bool ReadTimes() {
        const uint8_t* t = body_ + kTimes;
        TestTimes* tests[] = {&out_->quick, &out_->comprehensive};
        const char* names[] = {"QUICK TEST", "COMPREHENSIVE TEST"};
        for (int i = 0; i < 2; ++i) {
            TestTimes* test = tests[i];
            test->start = TimeAt(t);
            test->end = TimeAt(t + 3);
            test->duration = TimeAt(t + 6);
            if (!ValidTime(test->start, true) || !ValidTime(test->end, true) ||
                !ValidTime(test->duration, false)) {
                // `t` has not moved yet, so the message shows all nine bytes of the test at fault.
                return Refuse(std::string("bad ") + names[i] + " times", t, 9);
            }
            // Moves on to the next test, and after the second one to the total: 77, 86, 95.
            t += 9;
        }
        out_->total = TimeAt(t);
        // Refuse returns false, so the right side only adds the message. The bytes 01h 3Ch 00h
        // fail on 60 minutes and give "bad total duration 01h 3Ch 00h".
        return ValidTime(out_->total, false) || Refuse("bad total duration", t, 3);
    }

    // Refuses the record, naming the field and its bytes.
    STRING_CONCAT_WARNINGS_OFF
    bool Refuse(const std::string& what, const uint8_t* bytes, int count) {
        *error_ = what;
        for (int i = 0; i < count; ++i) *error_ += " " + Hex2(bytes[i]);
        return false;
    }
    STRING_CONCAT_WARNINGS_ON

    bool ReadWritten() {
        const uint8_t* w = body_ + kWritten;
        int century = 0;
        int year = 0;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        const bool good = Bcd(w[0], 1, 12, &out_->month) && Bcd(w[1], 1, 31, &out_->day) &&
                          Bcd(w[2], 0, 99, &century) && Bcd(w[3], 0, 99, &year) &&
                          Bcd(w[4], 0, 23, &hours) && Bcd(w[5], 0, 59, &minutes) &&
                          Bcd(w[6], 0, 59, &seconds);
        if (!good) return Refuse("bad date or time of writing", w, 7);
        // The century byte holds the first two digits of the year: 20h and 24h give 20 * 100 + 24
        // = 2024.
        out_->year = century * 100 + year;
        out_->written = {static_cast<uint8_t>(hours), static_cast<uint8_t>(minutes),
                         static_cast<uint8_t>(seconds)};
        return true;
    }

    bool ReadLog() {
        const uint8_t count = body_[kLogCount];
        // This must come before the loop, as the count from the drive is what decides how far the
        // loop reads.
        if (!Check(count <= kRecordLogSlots, "log count", count)) return false;
        for (int k = 0; k < count; ++k) {
            const uint8_t* slot = body_ + kSlots + k * kSlotBytes;
            if (!Check(slot[kSlotRestored] <= 1, "restored flag", slot[kSlotRestored])) return false;
            BadBlockEntry entry;
            entry.step = slot[0];
            std::memcpy(entry.command.data(), slot + 1, entry.command.size());
            entry.restored = slot[kSlotRestored] == 1;
            std::memcpy(entry.registers.data(), slot + kSlotRegisters, entry.registers.size());
            // Appending relies on the empty list DecodeRecord starts from. Slots beyond the count
            // are ignored, whatever they hold.
            out_->badBlocks.push_back(entry);
        }
        return true;
    }

    const uint8_t* body_;
    ResultRecord* out_;
    std::string* error_;
};

}  // namespace

uint32_t BadBlockEntry::Lba() const {
    return platform::DecodeLba28(registers[kSlotDevice], registers[kSlotLbaHigh],
                                 registers[kSlotLbaMid], registers[kSlotLbaLow]);
}

// `p` must be 0 to 3, or the shift is out of range. Any other nibble would come out as None here,
// but the decoder has already refused it.
MapEntry ResultRecord::MapAt(int p) const {
    const uint8_t nibble = (driveMap >> (12 - 4 * p)) & 0x0F;
    if (nibble == kMapTested) return MapEntry::Tested;
    return nibble == kMapNotTested ? MapEntry::NotTested : MapEntry::None;
}

// The decoder lets through 0, 1 and 2 only, so FAIL stands for 1.
const char* ResultRecord::StatusWord() const {
    if (result == 2) return "DONE";
    return result == 0 ? "PASS" : "FAIL";
}

bool DecodeRecord(const uint8_t* bytes, size_t size, RecordForm form, ResultRecord* out,
                  std::string* error) {
    const bool extended = form == RecordForm::Extended;
    const size_t needed = extended ? kExtendedRecordBytes : kCompactRecordBytes;
    // Must come before the signature test, which reads up to ten bytes. A longer buffer is
    // accepted and the rest ignored.
    if (size < needed) {
        *error = "too short for a record: " + std::to_string(size) + " bytes, " +
                 std::to_string(needed) + " needed";
        return false;
    }
    const bool signed_ = extended ? std::memcmp(bytes, kExtendedTag, 2) == 0 &&
                                        std::memcmp(bytes + 2, kExtendedSignature, 8) == 0
                                  : std::memcmp(bytes, kSignature, 4) == 0;
    if (!signed_) {
        *error = extended ? "no record signature (\"QL\" and \"TALQ    \" expected)"
                          : "no record signature (\"TALQ\" expected)";
        return false;
    }
    const size_t body = extended ? kExtendedBody : kCompactBody;
    *out = ResultRecord{};
    out->form = form;
    out->formatMajor = bytes[body - 2];
    out->formatMinor = bytes[body - 1];
    // Both bytes must match exactly, since the body offsets hold for this format alone.
    if (out->formatMajor != kFormatMajor || out->formatMinor != kFormatMinor) {
        *error = "unknown record format " + Hex2(out->formatMajor) + " " + Hex2(out->formatMinor) +
                 " (06h 14h expected)";
        return false;
    }
    return BodyReader(bytes + body, out, error).Read();
}

// No leading zeros are added. The codes the decoder accepts start with A to E, so they show all
// four digits.
std::string CodeText(uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", code);
    return text;
}

// The suffix bytes are not checked by the decoder and go in as they are, so output code passes the
// result through Utf8 or Printable.
std::string ShownCode(const ResultRecord& record) {
    return CodeText(record.errorCode) + record.suffix[0] + record.suffix[1];
}

// Hours are not padded, as they can run from one digit to three: 0:05:09 or 120:00:00.
std::string DurationText(const TimeOfDay& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", time.hours, time.minutes, time.seconds);
    return text;
}

std::string TimeOfDayText(const TimeOfDay& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time.hours, time.minutes, time.seconds);
    return text;
}

// 1:02:03 gives 3600 + 120 + 3 = 3723. The largest duration a record can hold, 255:59:59, gives
// 921599, far within 32 bits.
uint32_t Seconds(const TimeOfDay& time) {
    return time.hours * 3600u + time.minutes * 60u + time.seconds;
}

}  // namespace record
