// SMART: the register values of each subcommand, the tables read from the
// data and threshold sectors, the result codes and the failure rule.
#include "drive_fixture.h"
#include "support/ata_wire.h"

namespace {

using test::DriveFixture;
using test::IssuedCommand;
using test::Reply;
using test::Sectors;

class Smart : public DriveFixture {};


struct SubcommandCase {
    uint8_t subcommand;
    CAta::Protocol protocol;
    uint8_t sectorCount;
    uint8_t lbaLow;
};

TEST_F(Smart, SmartCommandRegistersPerSubcommand) {
    const SubcommandCase cases[] = {
        {0xD0, CAta::DataIn, 0xDC, 0xFE},  {0xD1, CAta::DataIn, 0xDC, 0xFE},
        {0xD7, CAta::DataIn, 0xDC, 0xFE},  {0xD8, CAta::NonData, 0x00, 0x00},
        {0xDA, CAta::NonData, 0x00, 0x00},
    };
    machine.onCommand = [](const IssuedCommand& c) {
        return c.features == 0xD8 || c.features == 0xDA ? Reply::Ok()
                                                        : Reply::Data(Sectors(1, {}));
    };
    for (const SubcommandCase& c : cases) {
        machine.commands.clear();
        ASSERT_TRUE(app->SmartCommand(1, c.protocol, c.subcommand)) << std::hex << +c.subcommand;
        ASSERT_EQ(machine.commands.size(), 1u);
        const IssuedCommand& sent = machine.commands[0];
        EXPECT_EQ(sent.command, wire::kOpSmart);
        EXPECT_EQ(sent.features, c.subcommand);
        EXPECT_EQ(sent.sectorCount, c.sectorCount) << std::hex << +c.subcommand;
        EXPECT_EQ(sent.lbaLow, c.lbaLow) << std::hex << +c.subcommand;
        EXPECT_EQ(sent.lbaMid, 0x4F);
        EXPECT_EQ(sent.lbaHigh, 0xC2);
        EXPECT_EQ(sent.device, 0xB0);
        EXPECT_EQ(sent.channel, 0);
        // A DCh sector count is a subcommand value, not a length: one sector moves.
        EXPECT_EQ(sent.dataInBytesRead, c.protocol == CAta::DataIn ? 512u : 0u);
    }
}

// Data entry n at 2 + 12n: id, flags (2 bytes), current, worst, raw.
// Threshold entry n at 2 + 12n: id, threshold.
std::vector<uint8_t> DataSector() {
    return Sectors(1, {{2, 0x01}, {3, 0x0B}, {4, 0x00}, {5, 0x64}, {6, 0x5A}, {7, 0x99},
                       {2 + 36, 0x05}, {3 + 36, 0x33}, {5 + 36, 0x64}, {6 + 36, 0x24},
                       {2 + 348, 0xC2}, {3 + 348, 0x22}, {5 + 348, 0x30}, {6 + 348, 0x2F}});
}
std::vector<uint8_t> ThresholdSector() {
    // Ids deliberately differ from the data sector's: pairing is by index.
    return Sectors(1, {{2, 0x02}, {3, 0x32}, {2 + 36, 0x05}, {3 + 36, 0x24},
                       {2 + 348, 0xC7}, {3 + 348, 0x00}});
}

Reply SmartDrive(const IssuedCommand& c) {
    if (c.features == 0xD0) return Reply::Data(DataSector());
    if (c.features == 0xD1) return Reply::Data(ThresholdSector());
    return Reply::Ok();
}

TEST_F(Smart, ReadSmartTablesFillsBothTablesByIndex) {
    machine.onCommand = SmartDrive;
    ASSERT_EQ(app->ReadSmartTables(2), CSmart::kSmartOk);
    EXPECT_EQ(machine.Opcodes(), (std::vector<uint8_t>{wire::kOpSmart, wire::kOpSmart, wire::kOpSmart}));
    EXPECT_EQ(machine.commands[0].features, 0xD8);
    EXPECT_EQ(machine.commands[1].features, 0xD0);
    EXPECT_EQ(machine.commands[2].features, 0xD1);

    const SmartAttribute& a0 = app->attributeTable[0];
    EXPECT_EQ(a0.id, 0x01);
    EXPECT_EQ(a0.flagsLow, 0x0B);
    EXPECT_EQ(a0.current, 0x64);
    EXPECT_EQ(a0.worst, 0x5A);
    const SmartAttribute& a29 = app->attributeTable[29];
    EXPECT_EQ(a29.id, 0xC2);
    EXPECT_EQ(a29.worst, 0x2F);
    EXPECT_EQ(app->thresholdTable[0].id, 0x02);
    EXPECT_EQ(app->thresholdTable[0].threshold, 0x32);
    EXPECT_EQ(app->thresholdTable[29].id, 0xC7);
    EXPECT_EQ(app->attributeTable[1].id, 0x00);
    // Entry 3 is {05h, 33h, 64h, 24h} with threshold 24h: equal to worst fails.
    EXPECT_EQ(app->FirstFailingAttribute(), 3);
}

struct FailingStepCase {
    uint8_t failingSubcommand;
    uint8_t code;
};

TEST_F(Smart, ReadSmartTablesReportsTheStepThatFailed) {
    const FailingStepCase cases[] = {{0xD8, 10}, {0xD0, 11}, {0xD1, 12}};
    for (const FailingStepCase& c : cases) {
        machine.commands.clear();
        machine.onCommand = [&](const IssuedCommand& sent) {
            return sent.features == c.failingSubcommand ? Reply::Fail(0x04) : SmartDrive(sent);
        };
        EXPECT_EQ(app->ReadSmartTables(0), c.code) << std::hex << +c.failingSubcommand;
        EXPECT_EQ(machine.commands.back().features, c.failingSubcommand);
    }
}

TEST_F(Smart, OutOfMemoryForAnyTableGives20WithoutACommand) {
    for (int allowed = 0; allowed < 3; ++allowed) {
        app->ReleaseSmartTables();
        machine.commands.clear();
        machine.allocationsLeft = allowed;
        EXPECT_EQ(app->ReadSmartTables(0), CSmart::kSmartOutOfMemory) << allowed << " allowed";
        EXPECT_TRUE(machine.commands.empty()) << allowed << " allowed";
    }
    machine.allocationsLeft = -1;
    machine.onCommand = SmartDrive;
    EXPECT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
}

TEST_F(Smart, SecondReadReusesTheTablesAndClearsOldValues) {
    machine.onCommand = SmartDrive;
    ASSERT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
    const SmartAttribute* first = app->attributeTable;
    machine.onCommand = [](const IssuedCommand& c) {
        return c.features == 0xD0 ? Reply::Fail(0x04) : Reply::Ok();
    };
    EXPECT_EQ(app->ReadSmartTables(0), 11);
    EXPECT_EQ(app->attributeTable, first);
    // The earlier drive's failing entry is no longer there to be judged.
    EXPECT_EQ(app->attributeTable[3].id, 0x00);
    EXPECT_EQ(app->FirstFailingAttribute(), -1);
}

struct FailureRuleCase {
    const char* name;
    SmartAttribute attribute;
    uint8_t threshold;
    bool fails;
};

TEST_F(Smart, PreFailureAttributeFailsWhenThresholdReachesWorst) {
    const FailureRuleCase cases[] = {
        {"threshold equals worst", {0x05, 0x33, 0x64, 0x24}, 0x24, true},
        {"worst one above", {0x05, 0x33, 0x64, 0x25}, 0x24, false},
        {"threshold above worst", {0x05, 0x01, 0x64, 0x10}, 0x24, true},
        {"advisory attribute never fails", {0x05, 0x02, 0x01, 0x01}, 0xFE, false},
        {"empty entry", {0x00, 0x00, 0x00, 0x00}, 0x00, false},
    };
    machine.onCommand = [](const IssuedCommand& c) {
        return c.features == 0xD8 ? Reply::Ok() : Reply::Data(Sectors(1, {}));
    };
    ASSERT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
    for (const FailureRuleCase& c : cases) {
        app->attributeTable[7] = c.attribute;
        app->thresholdTable[7] = {c.attribute.id, c.threshold};
        EXPECT_EQ(app->FirstFailingAttribute(), c.fails ? 7 : -1) << c.name;
    }
}

TEST_F(Smart, ReturnStatusPairTellsAnExceededThreshold) {
    struct Case {
        uint8_t mid, high;
        bool exceeded;
    } cases[] = {{0xF4, 0x2C, true}, {0xF4, 0xC2, false}, {0x4F, 0xC2, false}};
    for (const Case& c : cases) {
        machine.onCommand = [&](const IssuedCommand& sent) {
            Reply r;
            r.registers = std::array<uint8_t, 5>{0x00, 0x00, c.mid, c.high, sent.device};
            return r;
        };
        ASSERT_TRUE(app->SmartCommand(0, CAta::NonData, 0xDA));
        EXPECT_EQ(app->SmartThresholdExceeded(), c.exceeded) << std::hex << +c.mid << "/" << +c.high;
    }
}

}  // namespace
