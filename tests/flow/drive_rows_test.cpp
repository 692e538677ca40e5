// The texts of the configuration list: rows of empty positions, of drives
// that cannot be tested, and the two layouts of a supported drive before and
// after its test, whose columns must stand under the list's heading; and the
// row a tested drive gets from its record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/drive_rows.h"
#include "app/talq.h"

namespace {

// The helpers hand the writer a buffer of the size the program uses and return a string copied up
// to the terminator, so a row's size() is the length of its text and the local buffer may go.
std::string NoneRow(int position) {
    char row[rows::kRowTextSize];
    rows::WriteNoneRow(row, position);
    return row;
}

// The family code, not the model text, selects the narrow or wide layout.
std::string DiscoveryRow(int position, const char* model, const char* serial, FamilyCode family) {
    char row[rows::kRowTextSize];
    rows::WriteDiscoveryRow(row, position, model, serial, family);
    return row;
}

std::string TestedRow(int position, const char* model, const char* serial, FamilyCode family,
                      rows::TestedColumns columns) {
    char row[rows::kRowTextSize];
    rows::WriteTestedRow(row, position, model, serial, family, columns);
    return row;
}

// As the drive sends them: blank-padded to 40 characters, serial numbers
// right-aligned in 20.
const char kNarrowModel[] = "ZORVALE KRL6080AVEG                     ";  // family 3160
const char kWideModel[] = "ZORVALE KWB4120AVEG                     ";    // family 2513
// Eight blanks and 12 characters fill the 20 of the field; the shorter number below needs twelve
// blanks.
const char kSerial12[] = "        ZV80A1234567";
const char kSerial8[] = "            ZB12C345";

// Column (0-based index in the row) where a heading word begins.
size_t HeadingColumn(const char* word) { return std::string(rows::kHeading).find(word); }

// The text "  Drive 0: None" takes 15 characters, so 56 blanks follow to reach 71. The search from
// index 15 must find nothing but blanks.
TEST(DriveRows, NoneRowsArePaddedToTheHeadingLength) {
    ASSERT_EQ(std::string(rows::kHeading).size(), 71u);
    for (int p = 0; p < 4; ++p) {
        const std::string row = NoneRow(p);
        SCOPED_TRACE(row);
        EXPECT_EQ(row.size(), 71u);
        EXPECT_EQ(row.substr(0, 15), "  Drive " + std::to_string(p) + ": None");
        EXPECT_EQ(row.find_first_not_of(' ', 15), std::string::npos);
    }
}

// Unlike the rows of empty positions, these end with their text; the exact comparison would fail
// on any padding.
TEST(DriveRows, DrivesThatCannotBeTestedShowWhy) {
    char row[rows::kRowTextSize];
    rows::WriteTextRow(row, 2, rows::kOtherSupplierText);
    EXPECT_STREQ(row, "  Drive 2: HDD (Other Supplier)");
    rows::WriteTextRow(row, 3, rows::kUnsupportedText);
    EXPECT_STREQ(row, "  Drive 3: NOT-SUPPORTED ZORVALE HDD");
}

// The model field begins at index 11, after "  Drive 0: ", and the serial number follows it
// directly, at index 38 in the narrow layout and 40 in the wide one. Neighbouring codes can
// differ: 2513 is wide, 2514 to 2518 are narrow.
TEST(DriveRows, ModelFieldWidthFollowsTheFamily) {
    struct Case {
        FamilyCode family;
        size_t modelField;
    };
    const Case cases[] = {{3160, 27}, {3171, 27}, {2514, 27}, {2515, 27}, {2516, 27},
                          {2517, 27}, {2518, 27}, {2513, 29}, {3150, 29}, {3095, 29}};
    // Forty characters without padding, so the row shows exactly where the model is cut. With
    // blanks at the end, a field of the wrong width would be harder to tell.
    const char model[] = "ZORVALE 0123456789ABCDEFGHIJKLMNOPQRSTUV";
    for (const Case& c : cases) {
        const std::string row = DiscoveryRow(0, model, "ABC", c.family);
        SCOPED_TRACE("family " + std::to_string(c.family) + ": " + row);
        EXPECT_EQ(row.substr(11, c.modelField), std::string(model, c.modelField));
        EXPECT_EQ(row.substr(11 + c.modelField, 3), "ABC");
    }
}

// The blanks must go before the cut to twelve. Cutting "    ZV80A1234567ABCD" first would leave
// only "ZV80A123" once its four blanks were removed.
TEST(DriveRows, SerialNumberLosesLeadingBlanksAndKeepsTwelveCharacters) {
    struct Case {
        const char* serial;
        const char* shown;
    };
    const Case cases[] = {
        {"        ZV80A1234567", "ZV80A1234567"},
        {"    ZV80A1234567ABCD", "ZV80A1234567"},   // longer than the field
        {"ZV80A1234567ABCDEFGH", "ZV80A1234567"},
        {"            ZB12C345", "ZB12C345"},
        {"                    ", ""},               // nothing but blanks
    };
    for (const Case& c : cases) {
        const std::string row = DiscoveryRow(1, kNarrowModel, c.serial, 3160);
        SCOPED_TRACE(row);
        // A short number is not padded, so what follows moves left with it: the first N/A stands
        // at index 53 after twelve characters, at 49 after eight.
        EXPECT_EQ(row, std::string("  Drive 1: ") + std::string(kNarrowModel, 27) + c.shown +
                           "   N/A      N/A");
    }
}

// Each layout is tried with the serial length that fills its columns. Narrow gives 11 + 27 + 12 +
// 3 = 53 for the first N/A, wide 11 + 29 + 8 + 5 = 53, so both rows are equally long and meet the
// heading in the same places.
TEST(DriveRows, BothLayoutsPutTheNaFieldsUnderStatusAndCode) {
    const std::string narrow = DiscoveryRow(0, kNarrowModel, kSerial12, 3160);
    const std::string wide = DiscoveryRow(2, kWideModel, kSerial8, 2513);
    EXPECT_EQ(narrow, "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A");
    EXPECT_EQ(wide, "  Drive 2: ZORVALE KWB4120AVEG          ZB12C345     N/A      N/A");
    EXPECT_EQ(narrow.size(), wide.size());
    for (const std::string& row : {narrow, wide}) {
        SCOPED_TRACE(row);
        const size_t first = row.find("N/A");
        // The field must lie within the letters of its heading word. Should the heading lack the
        // word, HeadingColumn returns npos, the largest size_t, and this check fails.
        EXPECT_GE(first, HeadingColumn("STATUS"));
        EXPECT_LT(first + 3, HeadingColumn("STATUS") + 6);
        const size_t second = row.find("N/A", first + 1);
        EXPECT_GE(second, HeadingColumn("CODE"));
        EXPECT_LE(second + 3, HeadingColumn("CODE") + 4);
    }
}

// The code is written in hexadecimal without leading zeros, so 0x98 gives "98", and the two suffix
// characters follow at once. A status word is one character longer than N/A and is followed by one
// blank less, which keeps the code at the index where the second N/A stood, 62.
TEST(DriveRows, TestedRowsShowStatusWordAndCodeWithItsSuffix) {
    struct Case {
        const char* name;
        FamilyCode family;
        const char* model;
        const char* serial;
        rows::TestedColumns columns;
        const char* expected;
    };
    const Case cases[] = {
        {"narrow pass", 3160, kNarrowModel, kSerial12, {rows::kStatusPass, 0xA000, {'L', '6'}},
         "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   PASS     A000L6"},
        {"wide fail", 2513, kWideModel, kSerial8, {rows::kStatusFail, 0xA104, {'B', '0'}},
         "  Drive 0: ZORVALE KWB4120AVEG          ZB12C345     FAIL     A104B0"},
        {"restorable", 3160, kNarrowModel, kSerial12, {rows::kStatusDone, 0xA101, {'L', '9'}},
         "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   DONE     A101L9"},
        {"small code", 3160, kNarrowModel, kSerial12, {rows::kStatusFail, 0x98, {'L', '0'}},
         "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   FAIL     98L0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestedRow(0, c.model, c.serial, c.family, c.columns), c.expected);
    }
}

TEST(DriveRows, LongestRowAfterATestFitsItsBuffer) {
    // Wide layout, full serial number, a four-digit code and both suffix
    // characters: 72 characters, the most a row ever holds.
    const std::string row = TestedRow(3, kWideModel, "ABCDEFGHIJKLMNOPQRST", 2513,
                                      {rows::kStatusFail, 0xB199, {'B', '7'}});
    // The serial number is cut from 20 characters to 12, which gives 11 + 29 + 12 + 5 + 4 + 5 + 4
    // + 2 = 72. This is one more than the heading, and the buffer needs a further byte for the
    // terminator.
    EXPECT_EQ(row.size(), 72u);
    EXPECT_EQ(row.substr(row.size() - 6), "B199B7");
}

}  // namespace

namespace {

// The row a tested drive gets back on the configuration screen, from its
// record, the restoration flag and the family of the drive identified last.
TEST(DriveRowUpdate, StatusWordCodeAndLayoutFromTheRecord) {
    // The flag outranks the result: with blocksRestorable set, both a pass and a failure show
    // DONE. Without it only kResultPassed shows PASS, and even kResultRestorable shows FAIL.
    struct Case {
        const char* name;
        uint8_t result;
        uint8_t blocksRestorable;
        FamilyCode family;
        const char* expected;
    };
    const Case cases[] = {
        {"passed", kResultPassed, 0, 3160,
         "  Drive 1: ZORVALE KRL6080AVEG        ZV80A1234567   PASS     A104L9"},
        {"failed", kResultFailed, 0, 3160,
         "  Drive 1: ZORVALE KRL6080AVEG        ZV80A1234567   FAIL     A104L9"},
        {"restorable result without the flag", kResultRestorable, 0, 3160,
         "  Drive 1: ZORVALE KRL6080AVEG        ZV80A1234567   FAIL     A104L9"},
        {"restorable, passed", kResultPassed, 1, 3160,
         "  Drive 1: ZORVALE KRL6080AVEG        ZV80A1234567   DONE     A104L9"},
        {"restorable, failed", kResultFailed, 1, 3160,
         "  Drive 1: ZORVALE KRL6080AVEG        ZV80A1234567   DONE     A104L9"},
        {"wide layout", kResultPassed, 0, 3150,
         "  Drive 1: ZORVALE KRL6080AVEG          ZV80A1234567     PASS     A104L9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = std::make_unique<CTalq>();
        DriveRecord records[4] = {};
        // The table is a local array of four zeroed records, so the row can be tested without
        // allocating the program's memory or running a discovery.
        app->records = records;
        DriveRecord& record = records[1];
        // The texts have the full width a drive sends, 40 and 20 characters, and strcpy adds the
        // terminator, so the fields must hold 41 and 21 bytes.
        std::strcpy(record.model, "ZORVALE KRL6080AVEG                     ");
        std::strcpy(record.serial, "ZV80A1234567        ");
        record.result = c.result;
        record.errorCode = 0xA104;
        record.codeModelChar = 'L';
        record.codeSerialDigit = '9';
        app->blocksRestorable = c.blocksRestorable;
        // The layout comes from this field of the program, not from the record. That is why the
        // last case gets the wide row although its model is the same as in the others.
        app->familyCode = c.family;
        // All four rows start as "None", so the loop after the update can show that only row 1 was
        // rewritten.
        for (int p = 0; p < 4; ++p) rows::WriteNoneRow(app->driveRows[p], p);

        app->UpdateDriveRow(1);
        EXPECT_EQ(std::string(app->driveRows[1]), c.expected);
        for (int p : {0, 2, 3}) {
            EXPECT_EQ(std::string(app->driveRows[p]).substr(0, 15),
                      "  Drive " + std::to_string(p) + ": None");
        }
    }
}

}  // namespace
