// Classification of a failed media command: the sense offsets of each
// family, the order of the checks, and the capture of bad blocks.
#include "drive_fixture.h"
#include "support/ata_wire.h"

namespace {

using test::DriveFixture;
using test::IssuedCommand;
using test::Reply;
using test::Sectors;


class Classify : public DriveFixture {
protected:
    // The drive answers READ VERIFY at 0123456h as the test says, and FBh
    // with `sense` (or aborts it when `senseFails`).
    void FailReadVerify(int position, Reply::Outcome outcome) {
        machine.onCommand = [this, outcome](const IssuedCommand& c) {
            if (c.command == wire::kOpReadSense) return senseFails ? Reply::Fail(0x04) : Reply::Data(sense);
            Reply r;
            r.outcome = outcome;
            r.error = 0x40;
            r.registers = std::array<uint8_t, 5>{0x01, 0x56, 0x34, 0x12, 0xE1};
            return r;
        };
        const uint8_t device = static_cast<uint8_t>(0xE0 | (position % 2 ? 0x10 : 0));
        app->LoadTaskFile(0x00, 0x08, 0x50, 0x34, 0x12, device, wire::kOpReadVerify);
        ASSERT_FALSE(app->IssueCommand(static_cast<uint8_t>(position / 2), CAta::NonData));
        if (outcome == Reply::Outcome::Busy) machine.ClearBusy(position / 2);
    }

    std::vector<uint8_t> sense = Sectors(1, {});
    bool senseFails = false;
};

struct ClassifyCase {
    const char* name;
    FamilyCode family;
    std::vector<std::pair<int, uint8_t>> senseBytes;
    Reply::Outcome failure;
    uint8_t logCountBefore;
    bool result;
    uint8_t errorClass;  // 0: left as it was (no class set)
    bool logged;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassifyCases : public Classify, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(ClassifyCases, DecidesByTheFamilysSenseOffsets) {
    const ClassifyCase& c = GetParam();
    app->familyCode = c.family;
    for (const auto& [offset, value] : c.senseBytes) sense.at(offset) = value;
    DriveRecord& record = records[1];
    record.logCount = c.logCountBefore;
    record.badBlockCount = 1;
    record.currentStep = 3;
    FailReadVerify(1, c.failure);

    EXPECT_EQ(app->ClassifyDeviceError(1), c.result);
    EXPECT_EQ(app->errorClass, c.errorClass);
    EXPECT_EQ(record.logCount, c.logCountBefore + (c.logged ? 1 : 0));
    EXPECT_EQ(record.badBlockCount, 1 + (c.logged ? 1 : 0));
    // The sense read is sent to the failing position without a guard.
    EXPECT_EQ(machine.Opcodes(), (std::vector<uint8_t>{wire::kOpReadVerify, wire::kOpReadSense}));
    EXPECT_EQ(machine.commands[1].device, 0xB0);
}

using O = Reply::Outcome;

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyCases,
    ::testing::Values(
        ClassifyCase{"Family3150BadBlock", 3150, {{2, 0x03}, {13, 0x11}}, O::Error, 0, true, 0, true},
        // 3095 reads its code at byte 12, where 00h stands.
        ClassifyCase{"Family3095CodeAtByte12", 3095, {{2, 0x03}, {12, 0x00}, {13, 0x11}}, O::Error, 0,
                     false, 7, false},
        ClassifyCase{"Family3095BadBlock", 3095, {{2, 0x03}, {12, 0x11}}, O::Error, 0, true, 0, true},
        ClassifyCase{"Family2517BadBlock", 2517, {{4, 0x03}, {5, 0x11}}, O::Error, 0, true, 0, true},
        // Hardware is checked before the time-out.
        ClassifyCase{"Family2517HardwareAfterTimeout", 2517, {{4, 0x04}}, O::Busy, 0, false, 3, false},
        ClassifyCase{"Family3150CodeNotReady", 3150, {{2, 0x03}, {13, 0x04}}, O::Error, 0, false, 3,
                     false},
        ClassifyCase{"TimeoutWithPlainSense", 3150, {}, O::Busy, 0, false, 2, false},
        // A timed-out command is not logged even when the sense says bad block.
        ClassifyCase{"TimeoutBeforeBadBlock", 3150, {{2, 0x03}, {13, 0x11}}, O::Busy, 0, false, 2,
                     false},
        ClassifyCase{"OtherSense", 3150, {{2, 0x05}, {13, 0x24}}, O::Error, 0, false, 7, false},
        ClassifyCase{"NinthEntryThenTenth", 3150, {{2, 0x03}, {13, 0x11}}, O::Error, 9, false, 4, true},
        ClassifyCase{"LogAlreadyFull", 3150, {{2, 0x03}, {13, 0x11}}, O::Error, 10, false, 4, false}),
    [](const ::testing::TestParamInfo<ClassifyCase>& info) { return std::string(info.param.name); });

TEST_F(Classify, CapturesTheCommandAsIssuedAndTheRegistersOfTheFailure) {
    app->familyCode = 3160;
    sense[2] = 0x03;
    sense[13] = 0x11;
    // A different LBA in the sense read's own registers must not reach the log.
    records[1].logCount = 4;
    records[1].currentStep = 4;
    FailReadVerify(1, O::Error);
    ASSERT_TRUE(app->ClassifyDeviceError(1));

    const uint8_t command[9] = {4, 0x00, 0x08, 0x50, 0x34, 0x12, 0xF0, 0x40, 0};
    const uint8_t result[9] = {4, 0x40, 0x01, 0x56, 0x34, 0x12, 0xE1, 0x51, 0};
    EXPECT_EQ(std::vector<uint8_t>(records[1].cmdLog[4], records[1].cmdLog[4] + 9),
              std::vector<uint8_t>(command, command + 9));
    EXPECT_EQ(std::vector<uint8_t>(records[1].regLog[4], records[1].regLog[4] + 9),
              std::vector<uint8_t>(result, result + 9));
    EXPECT_EQ(records[1].cmdLog[5][0], 0);  // nothing beyond the new entry
}

// After a verdict (a SMART check, a buffer read back different) no command
// failed: a sense that still reports an unreadable sector is an earlier
// command's, and the command just sent is not a bad block.
TEST_F(Classify, AfterAVerdictAnUnreadableSectorSenseLogsNothing) {
    app->familyCode = 3155;
    sense[2] = 0x03;
    sense[13] = 0x11;
    records[0].currentStep = 6;
    machine.onCommand = [this](const IssuedCommand& c) {
        return c.command == wire::kOpReadSense ? Reply::Data(sense) : Reply::Ok();
    };
    app->LoadTaskFile(0xDA, 0x00, 0x00, 0x4F, 0xC2, 0xA0, wire::kOpSmart);
    ASSERT_TRUE(app->IssueCommand(0, CAta::NonData));

    EXPECT_FALSE(app->ClassifyDeviceError(0, CDrvInfo::VerdictOnly));
    EXPECT_EQ(app->errorClass, 7);
    EXPECT_EQ(records[0].logCount, 0);
    EXPECT_EQ(records[0].badBlockCount, 0);
    EXPECT_EQ(machine.Opcodes(), (std::vector<uint8_t>{wire::kOpSmart, wire::kOpReadSense}));
}

TEST_F(Classify, AbortedSenseReadIsItselfTheClassification) {
    app->familyCode = 3150;
    senseFails = true;
    FailReadVerify(0, O::Error);
    EXPECT_FALSE(app->ClassifyDeviceError(0));
    EXPECT_EQ(app->errorClass, 6);
    EXPECT_EQ(records[0].logCount, 0);
    EXPECT_EQ(records[0].badBlockCount, 0);
    EXPECT_EQ(machine.commands.size(), 2u);  // no retry
}

TEST_F(Classify, SenseReadMovesOneSectorAlthoughItsCountIsZero) {
    machine.onCommand = [](const IssuedCommand&) { return Reply::Data(Sectors(1, {{0, 0x70}})); };
    app->explicitCount = 7;
    ASSERT_TRUE(app->ReadSenseData(2));
    const IssuedCommand& c = machine.commands.at(0);
    EXPECT_EQ(c.command, wire::kOpReadSense);
    EXPECT_EQ(c.channel, 1);
    EXPECT_EQ(c.device, 0xA0);
    EXPECT_EQ(c.features | c.sectorCount | c.lbaLow | c.lbaMid | c.lbaHigh, 0);
    EXPECT_EQ(c.dataInBytesRead, 512u);
    EXPECT_EQ(app->readBuffer[0], 0x70);
    EXPECT_FALSE(app->explicitCountMode);
}

TEST_F(Classify, SetFeaturesRegisters) {
    ASSERT_TRUE(app->SetFeatures(3, 0x82, 0x00));
    const IssuedCommand& c = machine.commands.at(0);
    EXPECT_EQ(c.command, 0xEF);
    EXPECT_EQ(c.features, 0x82);
    EXPECT_EQ(c.sectorCount, 0x00);
    EXPECT_EQ(c.lbaLow, 0x01);
    EXPECT_EQ(c.lbaMid, 0x00);
    EXPECT_EQ(c.lbaHigh, 0x00);
    EXPECT_EQ(c.device, 0xB0);
    EXPECT_EQ(c.channel, 1);
}

}  // namespace
