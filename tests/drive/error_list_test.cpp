// The drive's error lists: guard, page by family, entry layout by family,
// and counts the pages read cannot hold.
#include "drive_fixture.h"
#include "support/ata_wire.h"

namespace {

using test::DriveFixture;
using test::IssuedCommand;
using test::Reply;


class ErrorList : public DriveFixture {
protected:
    // An eight-sector page: the count at byte 2, and in every byte of the
    // area the low byte of its offset, so each unpacked value tells where it
    // was read from.
    static std::vector<uint8_t> Page(uint8_t count) {
        std::vector<uint8_t> page(8 * 512);
        for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i);
        page[2] = count;
        return page;
    }
    void DriveAnswers(uint8_t count) {
        machine.onCommand = [count](const IssuedCommand& c) {
            return c.command == wire::kOpReadPages ? Reply::Data(Page(count)) : Reply::Ok();
        };
    }
    // The triple expected for an entry starting at `offset`.
    static std::array<uint8_t, 3> At(uint32_t offset, int a, int b, int c) {
        return {static_cast<uint8_t>(offset + a), static_cast<uint8_t>(offset + b),
                static_cast<uint8_t>(offset + c)};
    }
    std::array<uint8_t, 3> Entry(int i) const {
        return {app->errorList[i][0], app->errorList[i][1], app->errorList[i][2]};
    }
};

TEST_F(ErrorList, Family3160EntriesEvery128BytesFromOffset256) {
    DriveAnswers(3);
    ASSERT_EQ(app->ReadErrorList(2, 3160, 0x31, app->errorList), 0);
    EXPECT_EQ(app->errorListCount, 3);
    EXPECT_EQ(Entry(0), At(256, 2, 13, 14));
    EXPECT_EQ(Entry(1), At(384, 2, 13, 14));
    EXPECT_EQ(Entry(2), At(512, 2, 13, 14));
    EXPECT_EQ(Entry(3), (std::array<uint8_t, 3>{0, 0, 0}));

    EXPECT_EQ(machine.Opcodes(), (std::vector<uint8_t>{wire::kOpGuard, wire::kOpReadPages}));
    const IssuedCommand& guard = machine.commands[0];
    EXPECT_EQ(std::vector<uint8_t>({guard.features, guard.sectorCount, guard.lbaLow, guard.lbaMid,
                                    guard.lbaHigh}),
              std::vector<uint8_t>({0x5A, 0xA5, 0xC3, 0x3C, 0x96}));
    EXPECT_EQ(guard.device, 0xA0);
    const IssuedCommand& read = machine.commands[1];
    EXPECT_EQ(read.features, 0x31);
    EXPECT_EQ(read.sectorCount, 0x01);
    EXPECT_EQ(read.lbaLow | read.lbaMid | read.lbaHigh, 0);
    EXPECT_EQ(read.device, 0xA0);
    EXPECT_EQ(read.channel, 1);
    EXPECT_EQ(read.dataInBytesRead, 4096u);
    EXPECT_FALSE(app->explicitCountMode);
}

TEST_F(ErrorList, Family3155EntriesEvery256Bytes) {
    DriveAnswers(2);
    ASSERT_EQ(app->ReadErrorList(0, 3155, 0x31, app->errorList), 0);
    EXPECT_EQ(app->errorListCount, 2);
    EXPECT_EQ(Entry(0), At(256, 2, 13, 14));
    EXPECT_EQ(Entry(1), At(512, 2, 13, 14));
}

struct LayoutCase {
    FamilyCode family;
    uint8_t selector;
    uint8_t page;
    uint32_t stride;
    int a, b, c;  // bytes of the triple in an entry
};

TEST_F(ErrorList, PageAndLayoutByFamily) {
    const LayoutCase cases[] = {
        {3095, 0x31, 0x0F, 256, 2, 13, 14}, {3135, 0x0F, 0x0F, 256, 2, 13, 14},
        {2511, 0x31, 0x0F, 256, 2, 13, 14}, {2512, 0x31, 0x31, 256, 2, 13, 14},
        {2513, 0x31, 0x31, 128, 2, 13, 14}, {3145, 0x0F, 0x31, 256, 2, 13, 14},
        {2517, 0x31, 0x31, 128, 4, 5, 6},   {3171, 0x31, 0x31, 128, 4, 5, 6},
        {3150, 0x32, 0x32, 256, 2, 13, 14}, {2515, 0x32, 0x32, 128, 4, 5, 6},
    };
    DriveAnswers(2);
    for (const LayoutCase& c : cases) {
        machine.commands.clear();
        ASSERT_EQ(app->ReadErrorList(0, c.family, c.selector, app->errorList), 0) << c.family;
        EXPECT_EQ(machine.commands.at(1).features, c.page) << c.family;
        EXPECT_EQ(Entry(0), At(256, c.a, c.b, c.c)) << c.family;
        EXPECT_EQ(Entry(1), At(256 + c.stride, c.a, c.b, c.c)) << c.family;
    }
}

TEST_F(ErrorList, SecondListCountsInPageListCount) {
    DriveAnswers(1);
    ASSERT_EQ(app->ReadErrorList(0, 3160, 0x31, app->errorList), 0);
    DriveAnswers(4);
    ASSERT_EQ(app->ReadErrorList(0, 3160, 0x32, app->errorList), 0);
    EXPECT_EQ(app->errorListCount, 1);
    EXPECT_EQ(app->pageListCount, 4);
}

// Counts beyond what eight sectors hold (15 wide or 30 narrow entries) or
// beyond the list's 31 places are cut to the entries within both limits.
TEST_F(ErrorList, CountBeyondThePagesReadUnpacksOnlyWhatWasRead) {
    struct Case {
        FamilyCode family;
        uint8_t reported;
        uint8_t unpacked;
    } cases[] = {{3155, 16, 15}, {3155, 255, 15}, {3160, 31, 30}, {2517, 255, 30}, {3160, 30, 30}};
    for (const Case& c : cases) {
        DriveAnswers(c.reported);
        // The destination is the list's 31 places followed by a guard area.
        uint8_t list[40][3];
        std::memset(list, 0xEE, sizeof(list));
        ASSERT_EQ(app->ReadErrorList(0, c.family, 0x31, list), 0);
        EXPECT_EQ(app->errorListCount, c.unpacked) << c.family << " count " << +c.reported;
        EXPECT_EQ(list[c.unpacked - 1][0] == 0xEE, false) << c.family;
        for (int i = c.unpacked; i < 40; ++i) {
            EXPECT_EQ(list[i][0], 0xEE) << c.family << " place " << i;
        }
    }
}

TEST_F(ErrorList, OtherSelectorUnpacksNothingAfterTheGuard) {
    DriveAnswers(5);
    app->errorListCount = 9;
    EXPECT_EQ(app->ReadErrorList(0, 3160, 0x40, app->errorList), 0);
    EXPECT_EQ(machine.Opcodes(), (std::vector<uint8_t>{wire::kOpGuard}));
    EXPECT_EQ(app->errorListCount, 9);
}

struct FailureCase {
    const char* name;
    uint8_t failingOpcode;
    uint8_t selector;
    uint8_t code;
    size_t commandsSent;
};

TEST_F(ErrorList, FailuresKeepTheListAndItsCount) {
    const FailureCase cases[] = {
        {"guard refused", wire::kOpGuard, 0x31, 30, 1},
        {"list page aborted", wire::kOpReadPages, 0x31, 36, 2},
        {"second list aborted", wire::kOpReadPages, 0x32, 37, 2},
    };
    for (const FailureCase& c : cases) {
        machine.commands.clear();
        app->errorList[0][0] = 0x77;
        app->errorListCount = 5;
        app->pageListCount = 6;
        machine.onCommand = [&](const IssuedCommand& sent) {
            return sent.command == c.failingOpcode ? Reply::Fail(0x04) : Reply::Data(Page(2));
        };
        EXPECT_EQ(app->ReadErrorList(0, 3160, c.selector, app->errorList), c.code) << c.name;
        EXPECT_EQ(machine.commands.size(), c.commandsSent) << c.name;
        EXPECT_EQ(app->errorList[0][0], 0x77) << c.name;
        EXPECT_EQ(app->errorListCount, 5) << c.name;
        EXPECT_EQ(app->pageListCount, 6) << c.name;
    }
}

TEST_F(ErrorList, PageReadRestoresTheFullTimeLimit) {
    DriveAnswers(0);
    app->timeoutSeconds = 2;
    EXPECT_EQ(app->ReadErrorListPages(0, 0x32), 0);
    EXPECT_EQ(app->timeoutSeconds, 60);
    EXPECT_FALSE(app->explicitCountMode);
    EXPECT_EQ(machine.commands.at(0).dataInBytesRead, 4096u);
}

}  // namespace
