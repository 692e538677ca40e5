// The kernel command line's TALQ options, the status texts and the result
// folder's name.
#include <gtest/gtest.h>

#include "live/boot_options.h"
#include "live/result_folder.h"
#include "live/status_meaning.h"

namespace {

using Strings = std::vector<std::string>;

// The line ends in a newline, which must not stick to the last drive name. Quotes keep blanks
// inside one value, so "sdb ZV 1" stays a single entry, and the empty item between the two commas
// is kept, because an entry's place in the list is its drive position.
TEST(LiveBootOptions, ReadsTheTalqParametersAndLeavesTheKernelsAlone) {
    live::BootOptions options = live::ParseBootOptions(
        "BOOT_IMAGE=/talq-live/vmlinuz console=ttyS0,115200 quiet talq.medium=stick talq.stick=2048+96255 "
        "talq.args=S,C talq.drives=\"sdb ZV 1\",,sdc\n");
    EXPECT_EQ(options.medium, live::Medium::Stick);
    // Fatal on purpose: the next two lines dereference the optional.
    ASSERT_TRUE(options.stickShape);
    EXPECT_EQ(options.stickShape->start, 2048u);
    EXPECT_EQ(options.stickShape->size, 96255u);
    EXPECT_EQ(options.args, (Strings{"S", "C"}));
    EXPECT_EQ(options.drives, (Strings{"sdb ZV 1", "", "sdc"}));
    EXPECT_TRUE(options.problems.empty());
}

TEST(LiveBootOptions, UnusableValuesAreNamedAndChangeNothing) {
    // Both bad talq.stick values are reported, each with its own text, while an empty talq.args=
    // gives no arguments and no problem.
    live::BootOptions options =
        live::ParseBootOptions("talq.medium=floppy talq.stick=2048 talq.stick=a+b talq.colour=red talq.args=");
    // With the medium's value unusable, the option stays at Cd.
    EXPECT_EQ(options.medium, live::Medium::Cd);
    EXPECT_FALSE(options.stickShape);
    EXPECT_TRUE(options.args.empty());
    EXPECT_EQ(options.problems, (Strings{"talq.medium=floppy: not stick, cd or net",
                                         "talq.stick=2048: not START+SIZE", "talq.stick=a+b: not START+SIZE",
                                         "talq.colour: not a TALQ boot option"}));
}

TEST(LiveResultFolder, TheSerialCannotLeaveTheFolderOrBreakAFatName) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 give 2026-12.
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 18;
    time.tm_hour = 1;
    time.tm_min = 45;
    time.tm_sec = 2;
    // Characters outside letters, digits and hyphens turn into underscores, and none is left at
    // either end: "O.E.M." ends as O_E_M and "../../etc" as etc. A serial with nothing usable
    // becomes "unknown", and a long one is cut to 40 characters.
    struct Row {
        const char* serial;
        const char* name;
    } rows[] = {
        {"PC-4711\n", "2026-12-18_014502_PC-4711"},
        {"../../etc", "2026-12-18_014502_etc"},
        {"To Be Filled By O.E.M.", "2026-12-18_014502_To_Be_Filled_By_O_E_M"},
        {"a/b\\c:d*e", "2026-12-18_014502_a_b_c_d_e"},
        {"", "2026-12-18_014502_unknown"},
        {" \n", "2026-12-18_014502_unknown"},
        {"0123456789012345678901234567890123456789TOOLONG", "2026-12-18_014502_0123456789012345678901234567890123456789"},
    };
    for (const Row& row : rows) EXPECT_EQ(live::ResultFolderName(time, row.serial), row.name) << row.serial;
}

TEST(LiveStatusMeaning, TheProgramsStatusesPerRunAndTalqsOwn) {
    // The arguments matter as much as the status: 152 is a failed write of the outcome with S, but
    // has no meaning without arguments. A signal shows as 128 plus its number, so 143 is signal 15
    // and 139 is signal 11.
    struct Row {
        int status;
        Strings args;
        const char* meaning;
    } rows[] = {
        {152, {"S"}, "The outcome could not be written to the drive."},
        {0, {"S", "C"}, "The QUICK and COMPREHENSIVE TESTs passed without a bad block."},
        {0, {}, "The run ended; its outcome is on the screen and on the drive."},
        {1, {"Q"}, "Not enough memory for the transfer buffers or the drive records."},
        {2, {"S"}, "TALQ refused to start: a drive it cannot use safely (see the line above); nothing was sent."},
        {245, {"X"}, "Bad command line (\"Parameter Error!\")."},
        {143, {"S"}, "Stopped by signal 15."},
        {139, {}, "Stopped by signal 11."},
        {152, {}, "TALQ gives no meaning to this status for this run."},
    };
    for (const Row& row : rows) EXPECT_EQ(live::StatusMeaning(row.status, row.args), row.meaning) << row.status;
}

}  // namespace
