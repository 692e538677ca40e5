/*
 * Checks how a text-mode screen becomes a readable log entry and how entries build up in a file.
 * The helpers build a screen in memory as character and attribute byte pairs, change single cells,
 * and split the resulting text back into lines. One test formats such a screen directly and looks
 * at chosen cells; the others go through a log opened on a path, which must be opened before it is
 * written.
 */
#include "host/screen_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using Memory = std::array<uint8_t, platform::kTextMemoryBytes>;

Memory BlankScreen() {
    Memory memory{};
    // Even offsets hold characters and odd ones attributes, so each step of two covers one cell.
    for (size_t i = 0; i < memory.size(); i += 2) {
        memory[i] = ' ';
        memory[i + 1] = 0x07;
    }
    return memory;
}

void Poke(Memory& memory, int column, int row, uint8_t character, uint8_t attribute) {
    // Columns and rows count from 1: column 80, row 25 gives (24 * 80 + 79) * 2 = 3998, the last
    // pair of a 4000-byte screen.
    const size_t at = ((row - 1) * platform::kScreenColumns + (column - 1)) * 2;
    memory[at] = character;
    memory[at + 1] = attribute;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the very end adds no empty line, so the counts below are exact.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Characters, not bytes: a box character is three bytes of UTF-8.
size_t CodePoints(const std::string& utf8) {
    size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting only the others counts each
    // character once.
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

TEST(ScreenLog, EntryHoldsTheTextRowsThenTheAttributeRows) {
    Memory memory = BlankScreen();
    Poke(memory, 1, 1, 0xC9, 0x1F);   // double top-left corner, white on blue
    Poke(memory, 2, 1, 'T', 0x1E);
    Poke(memory, 80, 25, 0xB1, 0xCE); // last cell, blink bit set
    Poke(memory, 40, 13, 0x00, 0x00);

    const std::vector<std::string> lines = Lines(host::FormatScreen(memory.data(), 3, "waiting for key"));
    // One header, 25 text rows, one separator and 25 attribute rows.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0], "--- screen 3 (waiting for key) ---");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(CodePoints(lines[row]), 80u) << "text row " << row;
    EXPECT_EQ(lines[1].substr(0, 4), "\xE2\x95\x94T");
    EXPECT_EQ(lines[25].substr(lines[25].size() - 3), "\xE2\x96\x92");
    EXPECT_EQ(lines[13], std::string(80, ' '));  // NUL shows as a blank
    EXPECT_EQ(lines[26], "--- attributes ---");
    for (int row = 27; row <= 51; ++row) {
        ASSERT_EQ(lines[row].size(), 160u) << "attribute row " << row - 26;
        EXPECT_EQ(lines[row].find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
    EXPECT_EQ(lines[27].substr(0, 6), "1F1E07");
    // Two hex digits per cell, so offset 154 starts column 78.
    EXPECT_EQ(lines[51].substr(154), "0707CE");
    EXPECT_EQ(lines[39].substr(78, 4), "0007");  // row 13, columns 40 and 41
}

TEST(ScreenLog, AppendsNumberedEntriesAfterWhatTheFileHeld) {
    const std::string path = ::testing::TempDir() + "talq_screen_log_append_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream earlier(path);
        earlier << "earlier run\n";
    }
    const Memory memory = BlankScreen();
    {
        // The inner scope ends the log's life before the file is read back.
        host::ScreenLog log;
        std::string error;
        ASSERT_TRUE(log.Open(path, &error)) << error;
        EXPECT_TRUE(log.Write(memory.data(), host::kWaitingForKey, &error)) << error;
        EXPECT_TRUE(log.Write(memory.data(), host::kWaitingForKey, &error)) << error;
        EXPECT_TRUE(log.Write(memory.data(), host::kAtExit, &error)) << error;
    }
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::vector<std::string> lines = Lines(whole.str());
    // The earlier line comes first, so the 52-line entries start at 1, 53 and 105.
    ASSERT_EQ(lines.size(), 1u + 3 * 52u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(lines[1], "--- screen 1 (waiting for key) ---");
    EXPECT_EQ(lines[53], "--- screen 2 (waiting for key) ---");
    EXPECT_EQ(lines[105], "--- screen 3 (exit) ---");
    std::remove(path.c_str());
}

TEST(ScreenLog, UnwritablePathIsRefusedWithTheReason) {
    host::ScreenLog log;
    std::string error;
    EXPECT_FALSE(log.Open("/nonexistent-directory/screens.txt", &error));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
