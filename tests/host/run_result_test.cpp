// The pieces of the result file that read the screen and compose codes.
#include "host/run_result.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/screen_watch.h"

namespace {

TEST(RunResult, CodeSuffixFromTheIdentifyStrings) {
    struct Case {
        const char* model;
        const char* serial;
        const char* suffix;
    };
    const Case cases[] = {
        // A 12-character serial ends in blanks: 3 x (20h - 30h) wraps to 208.
        {"ZORVALE KRL6080AVEG", "ZV80A1234567", "L0"},
        {"ZORVALE KWF4160EG", "ABCDEFGHIJKLMNOPQ123", "F6"},   // 6: one digit
        {"ZORVALE KWF4160EG", "ABCDEFGHIJKLMNOPQ999", "F7"},   // 27: the second digit
        {"ZORVALE K", "ABCDEFGHIJKLMNOPQ999", " 7"},           // model shorter than 11
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::CodeSuffix(c.model, c.serial), c.suffix) << c.model << " " << c.serial;
    }
}

TEST(RunResult, DriveRowsAsTheListShowsThem) {
    struct Case {
        const char* rest;  // the row after "Drive N:"
        bool parsed;
        const char* status;
        const char* code;
    };
    const Case cases[] = {
        {" ZORVALE KRL6080AVEG        ZV80A1234567   PASS     A000L8      ", true, "PASS", "A000L8"},
        {" ZORVALE KRL6080AVEG        ZV80A1234567   DONE     D202L8", true, "DONE", "D202L8"},
        // The list's frame and the shaded backdrop after the row.
        {" ZORVALE KRL6080AVEG        ZV80A1234567   FAIL     A198L0      \xB3\xB1", true, "FAIL",
         "A198L0"},
        {" ZORVALE KRL6080AVEG        ZV80A1234567   FAIL     ", true, "FAIL", ""},
        {" ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A", true, "", ""},
        {" None                     ", false, "", ""},
        {" HDD (Other Supplier)", false, "", ""},
        {" NOT-SUPPORTED ZORVALE HDD", false, "", ""},
    };
    for (const Case& c : cases) {
        host::ShownRow row;
        EXPECT_EQ(host::ParseDriveRow(c.rest, &row), c.parsed) << c.rest;
        if (!c.parsed) continue;
        EXPECT_EQ(row.status, c.status) << c.rest;
        EXPECT_EQ(row.code, c.code) << c.rest;
    }
}

}  // namespace
