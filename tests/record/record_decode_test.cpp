// The record reader against records laid out byte by byte as the drive
// holds them, against every kind of damage, and against arbitrary bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "record/log_area.h"
#include "record/record_json.h"
#include "record/result_record.h"

namespace {

using record::FormChoice;
using record::LogAreaImage;
using record::RecordForm;
using record::ResultRecord;

// A record as the program writes it, built from the documented offsets:
// `body` is where the model starts (6 compact, 12 extended).
struct RecordBytes {
    // Passed on to DecodeRecord, which is told the form and does not have to find it out from the
    // bytes.
    RecordForm form;
    std::vector<uint8_t> bytes;
    // Header length: a 4-byte signature in the compact form or a 10-byte one in the extended form,
    // then two format bytes. The fields after it have the same offsets in both forms, so tests can
    // address them through At().
    size_t body;

    explicit RecordBytes(RecordForm f) : form(f) {
        const bool extended = f == RecordForm::Extended;
        // The first 512 bytes start as 0xFF and the second half of an extended record as 0x00, so
        // whatever is not set below keeps its fill value.
        bytes.assign(extended ? 1024 : 512, 0xFF);
        if (extended) std::fill(bytes.begin() + 512, bytes.end(), 0x00);
        body = extended ? 12 : 6;
        const char* head = extended ? "QLTALQ    " : "TALQ";
        std::memcpy(bytes.data(), head, std::strlen(head));
        // The two format bytes end the header, just before the body. 0x06 and 0x14 are 6 and 20,
        // shown as "6.20".
        bytes[body - 2] = 0x06;
        bytes[body - 1] = 0x14;
        // Three space-padded text fields of 40, 20 and 8 bytes fill body offsets 0 to 67.
        Text(0, 40, "ZORVALE KWN4160EG");
        Text(40, 20, "ZN16A0000003");
        Text(60, 8, "KN1.0");
        At(68) = 2;                                    // position
        // One nibble per drive position, high nibble first: 1, A, A, 0 reads as not tested,
        // tested, tested, none. Position 2, set above, is therefore a tested drive.
        At(69) = 0x1A, At(70) = 0xA0;                  // drive map
        At(71) = 0xE0, At(72) = 0x10;                  // E010h
        At(73) = 'N', At(74) = '6';
        At(75) = 2;                                    // bad blocks
        At(76) = 2;                                    // result: restorable found
        // Seven triples of hour, minute and second in plain binary: start, end and duration for
        // each of the two tests, then the total. The comprehensive test runs from 9:00:31 to
        // 9:01:40, which is 0:01:09; with the 31 seconds of the quick test the total is 0:01:40.
        const uint8_t times[21] = {9, 0, 0, 9, 0, 31, 0, 0, 31,  // quick
                                   9, 0, 31, 9, 1, 40, 0, 1, 9,  // comprehensive
                                   0, 1, 40};                    // total
        std::memcpy(&At(77), times, sizeof times);
        // Packed BCD, unlike the times above: month 12, day 16, year 20 26, then 09:01:45. Read as
        // binary, 0x26 would be 38.
        const uint8_t written[7] = {0x12, 0x16, 0x20, 0x26, 0x09, 0x01, 0x45};
        std::memcpy(&At(98), written, sizeof written);
        At(105) = 2;                                   // log count
        Slot(0, 7, 0x1234567, true);
        Slot(1, 7, 0x00A0000, false);
    }
    // Returns a reference into bytes, so the address of a field can also serve as the start of a
    // longer copy. It depends on body, which the constructor sets before the first call.
    uint8_t& At(size_t offset) { return bytes[body + offset]; }
    // Pads with spaces and copies no terminator. The text must not be longer than the field, or it
    // would run into the next one.
    void Text(size_t offset, size_t size, const char* text) {
        std::memset(&At(offset), ' ', size);
        std::memcpy(&At(offset), text, std::strlen(text));
    }
    // A READ VERIFY at `lba` that the drive failed with UNC.
    void Slot(int k, uint8_t step, uint32_t lba, bool restored) {
        // Slots are 16 bytes long and start at body offset 106, right after the log count.
        uint8_t* slot = &At(106 + 16 * k);
        const uint8_t lbaBytes[3] = {static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
                                     static_cast<uint8_t>(lba >> 16)};
        // The top four address bits share the device register with the 0xE0 mode bits. 0x1234567
        // is stored as 67 45 23 with device E1; an address of 28 bits or less keeps the two apart.
        const uint8_t device = static_cast<uint8_t>(0xE0 | (lba >> 24));
        // Layout: the step, six registers as written and the command, the restored flag at offset
        // 8, then the seven registers the drive returned. Error 0x40 is UNC, and status 0x51 has
        // the error bit set.
        const uint8_t slotBytes[16] = {step, 0x00, 0x00, lbaBytes[0], lbaBytes[1], lbaBytes[2], device,
                                       0x40, restored ? uint8_t{1} : uint8_t{0}, 0x40, 0x00,
                                       lbaBytes[0], lbaBytes[1], lbaBytes[2], device, 0x51};
        std::memcpy(slot, slotBytes, sizeof slotBytes);
    }
};

bool Decode(const RecordBytes& r, ResultRecord* out, std::string* error) {
    return record::DecodeRecord(r.bytes.data(), r.bytes.size(), r.form, out, error);
}

TEST(RecordDecode, EveryFieldOfBothForms) {
    // The two forms differ in header and length but carry the same body, so one set of
    // expectations serves both.
    for (RecordForm form : {RecordForm::Compact, RecordForm::Extended}) {
        const RecordBytes bytes(form);
        ResultRecord r;
        std::string error;
        ASSERT_TRUE(Decode(bytes, &r, &error)) << error;
        EXPECT_EQ(r.form, form);
        EXPECT_EQ(r.model, "ZORVALE KWN4160EG");
        EXPECT_EQ(r.serial, "ZN16A0000003");
        EXPECT_EQ(r.firmware, "KN1.0");
        EXPECT_EQ(r.position, 2);
        // Built from the two code bytes E0 10 and the two characters N6 that follow them.
        EXPECT_EQ(record::ShownCode(r), "E010N6");
        EXPECT_STREQ(r.StatusWord(), "DONE");
        EXPECT_EQ(r.MapAt(0), record::MapEntry::NotTested);
        EXPECT_EQ(r.MapAt(1), record::MapEntry::Tested);
        EXPECT_EQ(r.MapAt(2), record::MapEntry::Tested);
        EXPECT_EQ(r.MapAt(3), record::MapEntry::None);
        EXPECT_EQ(record::TimeOfDayText(r.comprehensive.start), "09:00:31");
        EXPECT_EQ(record::DurationText(r.comprehensive.duration), "0:01:09");
        EXPECT_EQ(record::DurationText(r.total), "0:01:40");
        EXPECT_EQ(r.year, 2026);
        EXPECT_EQ(r.month, 12);
        EXPECT_EQ(r.day, 16);
        EXPECT_EQ(record::TimeOfDayText(r.written), "09:01:45");
        ASSERT_EQ(r.badBlocks.size(), 2u);
        EXPECT_EQ(r.badBlocks[0].Lba(), 0x1234567u) << "bits 27-24 come from the device byte";
        EXPECT_TRUE(r.badBlocks[0].restored);
        EXPECT_EQ(r.badBlocks[1].Lba(), 0xA0000u);
        EXPECT_FALSE(r.badBlocks[1].restored);
    }
}

TEST(RecordDecode, JsonNamesTheFieldsForScripts) {
    ResultRecord r;
    std::string error;
    ASSERT_TRUE(Decode(RecordBytes(RecordForm::Extended), &r, &error)) << error;
    const auto json = record::RecordJson(r);
    EXPECT_EQ(json["form"], "extended");
    EXPECT_EQ(json["format"], "6.20");
    EXPECT_EQ(json["code"], "E010N6");
    EXPECT_EQ(json["errorCode"], "E010");
    EXPECT_EQ(json["status"], "DONE");
    // Durations come out as plain seconds: 0:01:09 is 69 and 0:01:40 is 100.
    EXPECT_EQ(json["comprehensiveTest"]["durationSeconds"], 69);
    EXPECT_EQ(json["totalSeconds"], 100);
    EXPECT_EQ(json["written"], "2026-12-16 09:01:45");
    EXPECT_EQ(json["driveMap"], "1AA0");
    // The four map nibbles spelled out, in position order; driveMap above gives the same two bytes
    // as hex.
    EXPECT_EQ(json["drives"], nlohmann::ordered_json({"not tested", "tested", "tested", "none"}));
    EXPECT_EQ(json["badBlocks"][0]["lba"], 0x1234567);
    EXPECT_EQ(json["badBlocks"][0]["restored"], true);
    EXPECT_EQ(json["badBlocks"][1]["registers"]["status"], 0x51);
}

// Unused slots and the fill bytes carry nothing: the reader ignores them.
TEST(RecordDecode, UnusedSlotsAndFillAreIgnored) {
    RecordBytes bytes(RecordForm::Compact);
    // Starts behind the 6-byte header, the 106 bytes before the log and the two used slots of 16
    // bytes, at byte 144. The log count of 2 is what tells the reader to stop there.
    std::fill(bytes.bytes.begin() + 6 + 106 + 32, bytes.bytes.end(), 0x5A);
    ResultRecord r;
    std::string error;
    ASSERT_TRUE(Decode(bytes, &r, &error)) << error;
    EXPECT_EQ(r.badBlocks.size(), 2u);
}

// One byte to overwrite in an otherwise valid record, so that a refusal can be put down to that
// byte alone.
struct Damage {
    const char* name;
    size_t offset;  // from the body start, or from the record start when `header`
    uint8_t value;
    bool header;
    const char* reason;  // a word the one-line reason must hold
};

TEST(RecordDecode, DamagedRecordsAreRefusedWithAReason) {
    // Offsets follow the layout in RecordBytes. The quick test's three times take 77 to 85 and the
    // comprehensive start 86 to 88, so 89 is the comprehensive end hour, where 24 is one past the
    // last valid value.
    const Damage cases[] = {
        {"signature", 0, 'X', true, "signature"},
        {"format byte", 5, 0x15, true, "format"},
        {"position", 68, 4, false, "position"},
        {"drive map nibble", 69, 0x2A, false, "drive map"},
        {"code group", 71, 0xC1, false, "error code"},
        {"failure detail", 72, 0x02, false, "error code"},
        {"98h detail never stored", 72, 0x98, false, "error code"},
        {"result", 76, 3, false, "result"},
        {"quick start minutes", 78, 60, false, "QUICK TEST times"},
        {"comprehensive end hour", 89, 24, false, "COMPREHENSIVE TEST times"},
        {"total seconds", 97, 60, false, "total"},
        {"month not BCD", 98, 0x1A, false, "date"},
        {"month zero", 98, 0x00, false, "date"},
        {"log count", 105, 11, false, "log count"},
        {"restored flag", 106 + 8, 2, false, "restored"},
    };
    for (RecordForm form : {RecordForm::Compact, RecordForm::Extended}) {
        for (const Damage& c : cases) {
            RecordBytes bytes(form);
            // Header offsets are given for the compact form, and the extended header is 6 bytes
            // longer. Offset 5 becomes 11, still the second format byte; offset 0 becomes 6, one
            // of the spaces that belong to the 10-byte signature.
            const size_t headerShift = form == RecordForm::Extended && c.header ? 6 : 0;
            (c.header ? bytes.bytes[c.offset + headerShift] : bytes.At(c.offset)) = c.value;
            ResultRecord r;
            std::string error;
            EXPECT_FALSE(Decode(bytes, &r, &error)) << c.name;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        }
    }
}

TEST(RecordDecode, LogAreaFileSizesAndParts) {
    const RecordBytes compact(RecordForm::Compact);
    const RecordBytes extended(RecordForm::Extended);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        FormChoice choice;
        bool decoded;
        // The form expected in the JSON when the file decodes, otherwise a piece of text the
        // reason must hold.
        const char* formOrReason;
    };
    // A log-area file holds 1024 bytes for the extended record followed by 512 for the compact
    // one, 1536 in all. Zeros mark a part as empty, so this file has the compact record alone.
    std::vector<uint8_t> compactFile(1024, 0);
    compactFile.insert(compactFile.end(), compact.bytes.begin(), compact.bytes.end());
    std::vector<uint8_t> extendedFile = extended.bytes;
    // Appends 512 zero bytes, leaving the compact part empty.
    extendedFile.resize(1536, 0);
    const Case cases[] = {
        {"compact part of a log-area file", compactFile, FormChoice::Any, true, "compact"},
        {"extended part of a log-area file", extendedFile, FormChoice::Any, true, "extended"},
        {"compact record dump", compact.bytes, FormChoice::Any, true, "compact"},
        {"extended record dump", extended.bytes, FormChoice::Any, true, "extended"},
        {"asked for the empty part", compactFile, FormChoice::Extended, false, "empty"},
        {"never written", std::vector<uint8_t>(1536, 0), FormChoice::Any, false, "never written"},
        {"short file", std::vector<uint8_t>(511, 0xFF), FormChoice::Any, false, "511 bytes"},
        {"empty file", {}, FormChoice::Any, false, "0 bytes"},
        {"long file", std::vector<uint8_t>(1537, 0), FormChoice::Any, false, "1537 bytes"},
        {"random text", std::vector<uint8_t>(512, 'a'), FormChoice::Any, false, "signature"},
    };
    for (const Case& c : cases) {
        LogAreaImage image;
        std::string error;
        ResultRecord r;
        // The second call runs only when the file's size was accepted. The error text thus comes
        // from whichever step refused, and the table can mix reasons from both.
        const bool decoded = record::LogAreaFromBytes(c.file, &image, &error) &&
                             record::DecodeLogArea(image, c.choice, &r, &error);
        EXPECT_EQ(decoded, c.decoded) << c.name << ": " << error;
        if (decoded) {
            EXPECT_EQ(record::RecordJson(r)["form"], c.formOrReason) << c.name;
        } else {
            EXPECT_NE(error.find(c.formOrReason), std::string::npos) << c.name << ": " << error;
        }
    }
}

// Arbitrary bytes and records with random bytes changed: the reader gives a
// record or a reason, and every record it gives prints and converts to JSON.
TEST(RecordDecode, AnyBytePatternGivesARecordOrAReason) {
    // A fixed seed makes a failing round repeatable with the same standard library; the
    // distributions may map the engine's numbers differently in another one.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    const RecordBytes seeds[] = {RecordBytes(RecordForm::Compact), RecordBytes(RecordForm::Extended)};
    int decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> file;
        // One round in four uses purely random bytes, alternating between the two file sizes. Such
        // input rarely gets past the signature, so the other rounds start from a valid record.
        if (round % 4 == 0) {
            file.resize(round % 8 == 0 ? 1536 : 512);
            for (uint8_t& b : file) b = static_cast<uint8_t>(byte(random));
        } else {
            // Multiples of four are taken above, so the even rounds left use the compact seed and
            // the odd ones the extended seed.
            file = seeds[round % 2].bytes;
            const int changes = 1 + byte(random) % 8;
            for (int i = 0; i < changes; ++i) {
                // Indexes 0 to 300 stay inside the 512-byte compact record and take in the header,
                // the fields and both used slots, which end at byte 150 in the extended form.
                file[std::uniform_int_distribution<size_t>(0, 300)(random)] =
                    static_cast<uint8_t>(byte(random));
            }
        }
        LogAreaImage image;
        std::string error;
        ResultRecord r;
        if (record::LogAreaFromBytes(file, &image, &error) &&
            record::DecodeLogArea(image, FormChoice::Any, &r, &error)) {
            ++decoded;
            EXPECT_FALSE(record::RecordJson(r).dump().empty());
            EXPECT_FALSE(record::RecordText(r).empty());
        } else {
            // A refusal without a reason counts as a failure too.
            EXPECT_FALSE(error.empty());
        }
    }
    // Without this check the loop would also pass if the reader refused everything and the
    // printing code never ran.
    EXPECT_GT(decoded, 0) << "mutations of text fields and log slots still decode";
}

}  // namespace
