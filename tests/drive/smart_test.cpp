// SMART: the register values of each subcommand, the tables read from the
// data and threshold sectors of a simulated drive, the result codes and the
// failure rule.
#include "support/ata_wire.h"
#include "support/bench.h"
#include "support/rule_builder.h"

namespace {

using DriveFixture = test::Bench;
using sim::TraceEntry;

class Smart : public DriveFixture {};

// `drive` aborting the `nth` SMART command with subcommand `failing`.
sim::DriveConfig Aborting(sim::DriveConfig drive, uint8_t failing, uint32_t nth = 0) {
    sim::FaultRule rule = test::Refuses({{wire::kOpSmart, failing}});
    rule.nth = nth;
    rule.error = wire::kErrorAbrt;
    drive.faultRules.push_back(rule);
    return drive;
}

struct SubcommandCase {
    uint8_t subcommand;
    CAta::Protocol protocol;
    uint8_t sectorCount;
    uint8_t lbaLow;
};

TEST_F(Smart, SmartCommandRegistersPerSubcommand) {
    const SubcommandCase cases[] = {
        {0xD8, CAta::NonData, 0x00, 0x00}, {0xD0, CAta::DataIn, 0xDC, 0xFE},
        {0xD1, CAta::DataIn, 0xDC, 0xFE},  {0xDA, CAta::NonData, 0x00, 0x00},
        {0xD7, CAta::DataIn, 0xDC, 0xFE},
    };
    Boot(test::SupportedDrive(1));
    for (const SubcommandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << +c.subcommand);
        machine->ForgetCommands();
        const bool done = app->SmartCommand(1, c.protocol, c.subcommand);
        // The simulated drive keeps no SMART log: it aborts D7h.
        EXPECT_EQ(done, c.subcommand != 0xD7);
        ASSERT_EQ(machine->Commands().size(), 1u);
        const TraceEntry sent = machine->Commands()[0];
        EXPECT_EQ(sent.command, wire::kOpSmart);
        EXPECT_EQ(sent.features, c.subcommand);
        EXPECT_EQ(sent.sectorCount, c.sectorCount);
        EXPECT_EQ(sent.lbaLow, c.lbaLow);
        EXPECT_EQ(sent.lbaMid, 0x4F);
        EXPECT_EQ(sent.lbaHigh, 0xC2);
        EXPECT_EQ(sent.device, 0xB0);
        EXPECT_EQ(sent.position, 1);
        // A DCh sector count is a subcommand value, not a length: one sector moves.
        EXPECT_EQ(sent.sectors, c.protocol == CAta::DataIn && done ? 1u : 0u);
    }
}

// Thirty entries, only 0, 3 and 29 in use; the thresholds' ids deliberately
// differ from the data's where they may: pairing is by index.
sim::SmartConfig Tables() {
    sim::SmartConfig smart;
    smart.attributes.resize(30);
    smart.attributes[0] = {0x01, 0x000B, 0x64, 0x5A};
    smart.attributes[3] = {0x05, 0x0033, 0x64, 0x24};
    smart.attributes[29] = {0xC2, 0x0022, 0x30, 0x2F};
    smart.thresholds.resize(30);
    smart.thresholds[0] = {0x02, 0x32};
    smart.thresholds[3] = {0x05, 0x24};
    smart.thresholds[29] = {0xC7, 0x00};
    return smart;
}

sim::DriveConfig DriveWithTables(int position = 0) {
    sim::DriveConfig drive = test::SupportedDrive(position);
    drive.smart = Tables();
    return drive;
}

TEST_F(Smart, ReadSmartTablesFillsBothTablesByIndex) {
    Boot(DriveWithTables(2));
    ASSERT_EQ(app->ReadSmartTables(2), CSmart::kSmartOk);
    EXPECT_EQ(machine->Opcodes(), (std::vector<uint8_t>{wire::kOpSmart, wire::kOpSmart, wire::kOpSmart}));
    EXPECT_EQ(machine->Commands()[0].features, 0xD8);
    EXPECT_EQ(machine->Commands()[1].features, 0xD0);
    EXPECT_EQ(machine->Commands()[2].features, 0xD1);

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

TEST_F(Smart, ReadSmartTablesReportsTheStepThatFailed) {
    const struct {
        uint8_t failingSubcommand;
        uint8_t code;
    } cases[] = {{0xD8, 10}, {0xD0, 11}, {0xD1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << +c.failingSubcommand);
        Boot(Aborting(DriveWithTables(), c.failingSubcommand));
        EXPECT_EQ(app->ReadSmartTables(0), c.code);
        EXPECT_EQ(machine->Commands().back().features, c.failingSubcommand);
    }
}

TEST_F(Smart, OutOfMemoryForAnyTableGives20WithoutACommand) {
    for (int allowed = 0; allowed < 3; ++allowed) {
        SCOPED_TRACE(testing::Message() << allowed << " allowed");
        Boot(DriveWithTables());
        machine->allocationsLeft = allowed;
        EXPECT_EQ(app->ReadSmartTables(0), CSmart::kSmartOutOfMemory);
        EXPECT_TRUE(machine->Commands().empty());
    }
    Boot(DriveWithTables());
    EXPECT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
}

TEST_F(Smart, SecondReadReusesTheTablesAndClearsOldValues) {
    Boot(Aborting(DriveWithTables(), 0xD0, 2));
    ASSERT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
    ASSERT_EQ(app->FirstFailingAttribute(), 3);
    const SmartAttribute* first = app->attributeTable;
    EXPECT_EQ(app->ReadSmartTables(0), 11);
    EXPECT_EQ(app->attributeTable, first);
    // The earlier read's failing entry is no longer there to be judged.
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
    sim::DriveConfig drive = test::SupportedDrive();
    drive.smart.attributes.assign(30, {});
    drive.smart.thresholds.assign(30, {});
    Boot(drive);
    ASSERT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
    for (const FailureRuleCase& c : cases) {
        app->attributeTable[7] = c.attribute;
        app->thresholdTable[7] = {c.attribute.id, c.threshold};
        EXPECT_EQ(app->FirstFailingAttribute(), c.fails ? 7 : -1) << c.name;
    }
}

TEST_F(Smart, ReturnStatusTellsAnExceededThreshold) {
    for (bool exceeded : {true, false}) {
        sim::DriveConfig drive = test::SupportedDrive();
        drive.smart.thresholdExceeded = exceeded;
        Boot(drive);
        ASSERT_TRUE(app->SmartCommand(0, CAta::NonData, 0xD8));
        ASSERT_TRUE(app->SmartCommand(0, CAta::NonData, 0xDA));
        EXPECT_EQ(app->SmartThresholdExceeded(), exceeded);
    }
}

// Only the pair F4h 2Ch in LBA mid and high says exceeded; one byte of it is
// not enough.  The drive leaves each pair after RETURN STATUS by a rule.
TEST_F(Smart, ReturnStatusPairNeedsBothBytes) {
    const struct {
        uint8_t mid, high;
        bool exceeded;
    } cases[] = {{0xF4, 0x2C, true}, {0xF4, 0xC2, false}, {0x4F, 0x2C, false}, {0x4F, 0xC2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << +c.mid << "/" << +c.high);
        sim::DriveConfig drive = test::SupportedDrive();
        sim::ResultRegisters pair;
        pair.lbaMid = c.mid;
        pair.lbaHigh = c.high;
        drive.faultRules.push_back(test::Leaves({{wire::kOpSmart, 0xDA}}, pair));
        Boot(drive);
        ASSERT_TRUE(app->SmartCommand(0, CAta::NonData, 0xDA));
        EXPECT_EQ(app->SmartThresholdExceeded(), c.exceeded);
    }
}

}  // namespace
