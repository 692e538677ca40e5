// The drive's error lists: guard, page by family, entry layout by family,
// and counts the pages read cannot hold, read from simulated drives whose
// firmware lays the entries out as their family does.
#include <array>
#include <cstring>

#include "support/bench.h"
#include "support/ata_wire.h"

namespace {

using DriveFixture = test::Bench;
using sim::TraceEntry;

// Distinct entries with no zero byte, so that an entry read from the wrong
// offset cannot pass for one.
sim::Sense EntryNumber(size_t n) {
    return {static_cast<uint8_t>(0x01 + n % 7), static_cast<uint8_t>(0x10 + n),
            static_cast<uint8_t>(0x80 + n)};
}
std::vector<sim::Sense> Entries(size_t count) {
    std::vector<sim::Sense> list;
    for (size_t n = 0; n < count; ++n) list.push_back(EntryNumber(n));
    return list;
}

class ErrorList : public DriveFixture {
protected:
    // A drive of `family` at `position` holding `count` entries in its
    // first list (and `count32` in the list of page 32h).
    void BootDrive(FamilyCode family, size_t count, int position = 0, size_t count32 = 0) {
        sim::DriveConfig drive = test::SupportedDrive(position);
        drive.family = family;
        drive.errorLists.list31 = Entries(count);
        drive.errorLists.list32 = Entries(count32);
        Boot(drive);
        // What no unpacking writes, so that places left alone show.
        std::memset(app->errorList, 0xEE, sizeof(app->errorList));
    }
    std::array<uint8_t, 3> Entry(int i) const {
        return {app->errorList[i][0], app->errorList[i][1], app->errorList[i][2]};
    }
    static std::array<uint8_t, 3> Expected(size_t n) {
        const sim::Sense s = EntryNumber(n);
        return {s.key, s.asc, s.ascq};
    }
    static constexpr std::array<uint8_t, 3> kUntouched = {0xEE, 0xEE, 0xEE};
};

TEST_F(ErrorList, Family3160ListAfterTheGuard) {
    BootDrive(3160, 3, 2);
    ASSERT_EQ(app->ReadErrorList(2, 3160, 0x31, app->errorList), 0);
    EXPECT_EQ(app->errorListCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Entry(i), Expected(i)) << "entry " << i;
    EXPECT_EQ(Entry(3), kUntouched);

    EXPECT_EQ(machine->Opcodes(), (std::vector<uint8_t>{wire::kOpGuard, wire::kOpReadPages}));
    const TraceEntry guard = machine->Commands()[0];
    EXPECT_EQ(std::vector<uint8_t>({guard.features, guard.sectorCount, guard.lbaLow, guard.lbaMid,
                                    guard.lbaHigh}),
              std::vector<uint8_t>({0x5A, 0xA5, 0xC3, 0x3C, 0x96}));
    EXPECT_EQ(guard.device, 0xA0);
    const TraceEntry read = machine->Commands()[1];
    EXPECT_EQ(read.features, 0x31);
    EXPECT_EQ(read.sectorCount, 0x01);
    EXPECT_EQ(read.lbaLow | read.lbaMid | read.lbaHigh, 0);
    EXPECT_EQ(read.device, 0xA0);
    EXPECT_EQ(read.position, 2);
    EXPECT_EQ(read.sectors, 8u);
    EXPECT_FALSE(app->explicitCountMode);
}

struct LayoutCase {
    FamilyCode family;
    uint8_t selector;
    uint8_t page;  // the page the family serves the list on
};

TEST_F(ErrorList, PageAndLayoutByFamily) {
    // Entries of 256 and of 128 bytes, with the triple at bytes 2, 13, 14 or 4, 5, 6.
    const LayoutCase cases[] = {
        {3095, 0x31, 0x0F}, {3135, 0x0F, 0x0F}, {2511, 0x31, 0x0F}, {2512, 0x31, 0x31},
        {2513, 0x31, 0x31}, {3145, 0x0F, 0x31}, {2517, 0x31, 0x31}, {3171, 0x31, 0x31},
        {3150, 0x32, 0x32}, {2515, 0x32, 0x32}, {3155, 0x31, 0x31}, {3160, 0x31, 0x31},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.family);
        BootDrive(c.family, 2, 0, 2);
        ASSERT_EQ(app->ReadErrorList(0, c.family, c.selector, app->errorList), 0);
        EXPECT_EQ(machine->Commands().at(1).features, c.page);
        EXPECT_EQ(Entry(0), Expected(0));
        EXPECT_EQ(Entry(1), Expected(1));
        EXPECT_EQ(Entry(2), kUntouched);
    }
}

TEST_F(ErrorList, SecondListCountsInPageListCount) {
    BootDrive(3160, 1, 0, 4);
    ASSERT_EQ(app->ReadErrorList(0, 3160, 0x31, app->errorList), 0);
    ASSERT_EQ(app->ReadErrorList(0, 3160, 0x32, app->errorList), 0);
    EXPECT_EQ(app->errorListCount, 1);
    EXPECT_EQ(app->pageListCount, 4);
}

// Counts beyond what eight sectors hold (15 wide or 30 narrow entries) or
// beyond the list's 31 places are cut to the entries within both limits.
TEST_F(ErrorList, CountBeyondThePagesReadUnpacksOnlyWhatWasRead) {
    struct Case {
        FamilyCode family;
        size_t held;
        uint8_t unpacked;
    } cases[] = {{3155, 16, 15}, {3155, 255, 15}, {3160, 31, 30}, {2517, 255, 30}, {3160, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " holding " << c.held);
        BootDrive(c.family, c.held);
        // The destination is the list's 31 places followed by a guard area.
        uint8_t list[40][3];
        std::memset(list, 0xEE, sizeof(list));
        ASSERT_EQ(app->ReadErrorList(0, c.family, 0x31, list), 0);
        EXPECT_EQ(app->errorListCount, c.unpacked);
        const sim::Sense last = EntryNumber(c.unpacked - 1);
        EXPECT_EQ(list[c.unpacked - 1][1], last.asc);
        for (int i = c.unpacked; i < 40; ++i) EXPECT_EQ(list[i][0], 0xEE) << "place " << i;
    }
}

TEST_F(ErrorList, OtherSelectorUnpacksNothingAfterTheGuard) {
    BootDrive(3160, 5);
    app->errorListCount = 9;
    EXPECT_EQ(app->ReadErrorList(0, 3160, 0x40, app->errorList), 0);
    EXPECT_EQ(machine->Opcodes(), (std::vector<uint8_t>{wire::kOpGuard}));
    EXPECT_EQ(app->errorListCount, 9);
    EXPECT_EQ(Entry(0), kUntouched);
}

TEST_F(ErrorList, FailuresKeepTheListAndItsCount) {
    const struct {
        const char* fault;
        uint8_t selector;
        uint8_t code;
        size_t commandsSent;
    } cases[] = {
        {"guard-refused", 0x31, 30, 1},
        {"error-list-aborted", 0x31, 36, 2},
        {"error-list-aborted", 0x32, 37, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fault << " " << std::hex << +c.selector);
        sim::DriveConfig drive = test::SupportedDrive();
        drive.errorLists.list31 = drive.errorLists.list32 = Entries(2);
        drive.faults = {c.fault};
        Boot(drive);
        app->errorList[0][0] = 0x77;
        app->errorListCount = 5;
        app->pageListCount = 6;
        EXPECT_EQ(app->ReadErrorList(0, 3160, c.selector, app->errorList), c.code);
        EXPECT_EQ(machine->Commands().size(), c.commandsSent);
        EXPECT_EQ(app->errorList[0][0], 0x77);
        EXPECT_EQ(app->errorListCount, 5);
        EXPECT_EQ(app->pageListCount, 6);
    }
}

TEST_F(ErrorList, PageReadRestoresTheFullTimeLimit) {
    BootDrive(3160, 0);
    ASSERT_TRUE(app->UnlockVendorCommands(0));
    machine->ForgetCommands();
    app->timeoutSeconds = 2;
    EXPECT_EQ(app->ReadErrorListPages(0, 0x32), 0);
    EXPECT_EQ(app->timeoutSeconds, 60);
    EXPECT_FALSE(app->explicitCountMode);
    EXPECT_EQ(machine->Commands().at(0).sectors, 8u);
}

}  // namespace
