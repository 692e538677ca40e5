/*
 * Holds platform::Format to the host's snprintf by running both on the same format and arguments
 * and comparing the text, and for integers the returned length too. Truncation and measuring
 * without a buffer are checked against fixed results instead.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/format.h"

namespace {

struct IntCase {
    const char* format;
    int value;
};

TEST(Format, IntegerDirectivesMatchTheHostFormatter) {
    const IntCase cases[] = {
        {"%d", 0},        {"%d", -42},     {"%d", 2147483647}, {"%d", -2147483647 - 1},
        {"%5d", 42},      {"%-5d|", 42},   {"%05d", -42},      {"%.3d", 7},
        {"%8.3d", -7},    {"%.0d", 0},     {"%u", -294967296}, {"%X", 0xA198},
        {"%x", 0xbeef},   {"%04X", 0x1A},  {"%02X", 0xABC},    {"%-6X|", 0xFF},
        {"%02d", 5},      {"%3u", 0},      {"%i", 17},         {"%2d:%02d", 7},
    };
    for (const IntCase& c : cases) {
        char ours[64], theirs[64];
        // The extra 9 serves "%2d:%02d", which gives " 7:09"; formats with a single directive
        // ignore it.
        int ourLength = platform::Format(ours, sizeof ours, c.format, c.value, 9);
        int theirLength = std::snprintf(theirs, sizeof theirs, c.format, c.value, 9);
        EXPECT_STREQ(ours, theirs) << "format " << c.format;
        EXPECT_EQ(ourLength, theirLength) << "format " << c.format;
    }
}

TEST(Format, TextDirectivesMatchTheHostFormatter) {
    const char* formats[] = {"%s", "[%10s]", "[%-10s]", "%.3s", "[%6.2s]", "%c%c", "100%%", "%s Version %d.%02d"};
    for (const char* format : formats) {
        char ours[64], theirs[64];
        platform::Format(ours, sizeof ours, format, "Zorvale", 6, 20);
        if (format[1] == 'c') {
            platform::Format(ours, sizeof ours, format, 'A', 'z');
            std::snprintf(theirs, sizeof theirs, format, 'A', 'z');
        } else {
            std::snprintf(theirs, sizeof theirs, format, "Zorvale", 6, 20);
        }
        EXPECT_STREQ(ours, theirs) << "format " << format;
    }
}

TEST(Format, StarWidthAndPrecisionComeFromArguments) {
    char ours[64], theirs[64];
    // A star takes its int ahead of the value: width 8 and precision 3 turn "abcdef" into five
    // spaces and "abc", and width 4 with the minus sign pads 9 on the right.
    platform::Format(ours, sizeof ours, "[%*.*s][%-*d]", 8, 3, "abcdef", 4, 9);
    std::snprintf(theirs, sizeof theirs, "[%*.*s][%-*d]", 8, 3, "abcdef", 4, 9);
    EXPECT_STREQ(ours, theirs);
}

TEST(Format, OutputIsCutAtTheBufferAndTerminated) {
    char out[6] = "XXXXX";
    // The result is the full length, 9, not what fitted: six bytes hold "Thank" and the
    // terminator.
    EXPECT_EQ(platform::Format(out, sizeof out, "%s", "Thank you"), 9);
    EXPECT_STREQ(out, "Thank");
    // With size 0 there is nowhere to write, so a null buffer is allowed and the call just
    // measures.
    EXPECT_EQ(platform::Format(nullptr, 0, "%d", 12345), 5);
}

}  // namespace
