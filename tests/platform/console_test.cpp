/*
 * Exercises the text console on the simulated machine: the fixture boots it before each test, the
 * console functions write, and Text, Attr and the cursor calls read the screen back. Coordinates
 * count from 1, column first, on 80 columns and 25 rows. The current attribute and the cursor
 * position carry over from one call to the next, so a test sets them before it prints.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "support/sim_fixture.h"

namespace con = platform::console;

namespace {

class Console : public test::SimFixture {
protected:
    void SetUp() override { Boot(); }
};

TEST_F(Console, WritesAtTheCursorInTheCurrentAttribute) {
    con::SetAttribute(0x1E);
    con::GotoXY(10, 5);
    con::Printf("%s %d", "Drive", 3);
    EXPECT_EQ(Text(10, 5, 7), "Drive 3");
    EXPECT_EQ(Attr(10, 5), 0x1E);
    EXPECT_EQ(Attr(17, 5), 0x07);  // untouched cell
    EXPECT_EQ(con::WhereX(), 17);
    EXPECT_EQ(con::WhereY(), 5);
    EXPECT_EQ(machine->CursorColumn(), 17);
}

TEST_F(Console, WritingPastColumn80WrapsToTheNextRow) {
    con::GotoXY(79, 3);
    con::PutString("abcd");
    EXPECT_EQ(Text(79, 3, 2), "ab");
    // Columns 79 and 80 take "ab", so "cd" lands in columns 1 and 2 of row 4 and the cursor stops
    // at 3.
    EXPECT_EQ(Text(1, 4, 2), "cd");
    EXPECT_EQ(con::WhereX(), 3);
    EXPECT_EQ(con::WhereY(), 4);
}

TEST_F(Console, WritingPastTheLastCellScrollsUpOneRow) {
    con::GotoXY(1, 1);
    con::PutString("top");
    con::GotoXY(1, 2);
    con::PutString("second");
    con::SetAttribute(0x4F);
    con::GotoXY(80, 25);
    // X fills the last cell and the screen scrolls, which carries X to row 24 and "second" to row
    // 1; Y then starts row 25.
    con::PutString("XY");
    EXPECT_EQ(Text(1, 1, 6), "second");
    EXPECT_EQ(Text(80, 24, 1), "X");
    EXPECT_EQ(Text(1, 25, 1), "Y");
    EXPECT_EQ(Attr(2, 25), 0x4F);  // the new row is filled in the current attribute
    EXPECT_EQ(con::WhereY(), 25);
}

TEST_F(Console, ControlCharactersMoveTheCursor) {
    con::GotoXY(5, 5);
    con::PutString("ab\ncd\rE");
    EXPECT_EQ(Text(5, 5, 2), "ab");
    EXPECT_EQ(Text(1, 6, 1), "E");
    // A line feed moves down but keeps the column: "ab" ends before column 7, so "cd" starts there
    // on row 6.
    EXPECT_EQ(Text(7, 6, 2), "cd");
}

TEST_F(Console, ClearScreenFillsWithTheAttributeAndHomesTheCursor) {
    con::SetAttribute(0x17);
    con::GotoXY(40, 12);
    con::ClearScreen();
    EXPECT_EQ(Attr(80, 25), 0x17);
    EXPECT_EQ(Text(40, 12, 1), " ");
    EXPECT_EQ(con::WhereX(), 1);
    EXPECT_EQ(con::WhereY(), 1);
}

TEST_F(Console, SavedRectangleComesBackCellForCell) {
    con::SetAttribute(0x2A);
    con::GotoXY(3, 3);
    con::PutString("hello");
    // Five columns by two rows, with a character byte and an attribute byte per cell, make 20
    // bytes.
    std::vector<uint8_t> saved(2 * 5 * 2);
    ASSERT_TRUE(con::SaveRect(3, 3, 7, 4, saved.data()));
    EXPECT_EQ(saved[0], 'h');
    EXPECT_EQ(saved[1], 0x2A);
    con::ClearScreen();
    ASSERT_TRUE(con::RestoreRect(3, 3, 7, 4, saved.data()));
    EXPECT_EQ(Text(3, 3, 5), "hello");
    EXPECT_EQ(Attr(7, 3), 0x2A);
    // Columns 0 and 81 lie off the screen. Both rectangles would also need more than the 20 bytes
    // of the buffer, so the refusal has to come before any copying.
    EXPECT_FALSE(con::SaveRect(0, 1, 5, 5, saved.data()));
    EXPECT_FALSE(con::SaveRect(1, 1, 81, 1, saved.data()));
}

TEST_F(Console, CursorHidesAndShows) {
    con::HideCursor();
    EXPECT_FALSE(machine->CursorVisible());
    con::ShowCursor();
    EXPECT_TRUE(machine->CursorVisible());
}

TEST_F(Console, DelayMovesMachineTimeOnly) {
    uint64_t before = machine->GetClock().Now();
    con::Delay(60000);
    EXPECT_GE(machine->GetClock().Now() - before, 60 * sim::kNsPerSecond);
}

TEST_F(Console, StandardOutputIsTeletypeAndKeepsCellAttributes) {
    con::SetAttribute(0x1F);
    con::ClearScreen();
    // Unlike PutString, this path takes a newline to column 1 of the next row, so "next" starts at
    // (1, 2).
    platform::DosPrint("Thank you for using TALQ.\n%s\n", "next");
    EXPECT_EQ(Text(1, 1, 25), "Thank you for using TALQ.");
    EXPECT_EQ(Text(1, 2, 4), "next");
    EXPECT_EQ(Attr(1, 1), 0x1F);
    EXPECT_EQ(machine->StandardOutputText(), "Thank you for using TALQ.\nnext\n");
}

}  // namespace
