// Classification of a failed media command on simulated drives whose sense
// data lie where their family puts them: the sense offsets of each family,
// the order of the checks, and the capture of bad blocks.
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "support/ata_wire.h"
#include "support/bench.h"
#include "support/rule_builder.h"

namespace {

using DriveFixture = test::Bench;
using sim::TraceEntry;

constexpr uint32_t kBadSector = 0x0123456;
constexpr uint32_t kScanStart = 0x0123450;  // a READ VERIFY of 8 sectors from here meets it

// How the READ VERIFY fails on the drive.
enum class Failure {
    Unreadable,   // the sector cannot be read: UNC, sense 03h 11h
    Hardware,     // IDNF with a positioning sense, key 04h
    TimedOut,     // BSY held past the host's limit
    OutOfRange,   // the range ends past the last sector: sense 05h 21h
    // Held busy past the host's limit, then ended with this sense:
    TimedOutHardware,    // 04h 15h 01h
    TimedOutUnreadable,  // 03h 11h 00h
    NotReady,            // aborted with 03h 04h 00h: the medium's code for not ready
};

// A rule that aborts the READ VERIFY over the bad sector with `sense`, after
// `busyNs` (0: the command overhead).
sim::FaultRule AbortReadVerify(sim::Sense sense, uint64_t busyNs) {
    sim::FaultRule rule = test::Refuses({{wire::kOpReadVerify, std::nullopt}});
    rule.hasRange = true;
    rule.firstLba = rule.lastLba = kBadSector;
    rule.error = wire::kErrorAbrt;
    rule.sense = sense;
    if (busyNs != 0) {
        rule.time = sim::AbortTime::Fixed;
        rule.busyNs = busyNs;
    }
    return rule;
}
constexpr uint64_t kPastTheHostsLimitNs = 100'000'000'000;

class Classify : public DriveFixture {
protected:
    // A drive of `family` at `position` that fails a READ VERIFY as told.
    sim::DriveConfig FailingDrive(FamilyCode family, int position, Failure failure) {
        sim::DriveConfig drive = test::SupportedDrive(position);
        drive.family = family;
        drive.badSectors = {kBadSector};
        if (failure == Failure::Hardware) drive.faults = {"hardware-error"};
        if (failure == Failure::TimedOut) drive.faults = {"command-timeout"};
        for (const std::string& fault : drive.faults) drive.faultLbas[fault] = kBadSector;
        if (failure == Failure::TimedOutHardware) {
            drive.faultRules = {AbortReadVerify({0x04, 0x15, 0x01}, kPastTheHostsLimitNs)};
        }
        if (failure == Failure::TimedOutUnreadable) {
            drive.faultRules = {AbortReadVerify({0x03, 0x11, 0x00}, kPastTheHostsLimitNs)};
        }
        if (failure == Failure::NotReady) drive.faultRules = {AbortReadVerify({0x03, 0x04, 0x00}, 0)};
        if (failure == Failure::OutOfRange) {
            drive.sectors = kScanStart + 4;
            drive.badSectors.clear();
        }
        return drive;
    }
    // The READ VERIFY the scans send, failing.
    void FailReadVerify(int position) {
        const uint8_t device = static_cast<uint8_t>(0xE0 | (position % 2 ? 0x10 : 0));
        app->LoadTaskFile(0x00, 0x08, 0x50, 0x34, 0x12, device, wire::kOpReadVerify);
        ASSERT_FALSE(app->IssueCommand(static_cast<uint8_t>(position / 2), CAta::NonData));
    }
};

struct ClassifyCase {
    const char* name;
    FamilyCode driveFamily;  // where the drive puts its sense
    FamilyCode family;       // where the program looks for it
    Failure failure;
    uint8_t logCountBefore;
    bool result;
    uint8_t errorClass;  // 0: left as it was (no class set)
    bool logged;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassifyCases : public Classify, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(ClassifyCases, DecidesByTheFamilysSenseOffsets) {
    const ClassifyCase& c = GetParam();
    Boot(FailingDrive(c.driveFamily, 1, c.failure));
    app->familyCode = c.family;
    DriveRecord& record = records[1];
    record.logCount = c.logCountBefore;
    record.badBlockCount = 1;
    record.currentStep = 3;
    FailReadVerify(1);

    EXPECT_EQ(app->ClassifyDeviceError(1), c.result);
    EXPECT_EQ(app->errorClass, c.errorClass);
    EXPECT_EQ(record.logCount, c.logCountBefore + (c.logged ? 1 : 0));
    EXPECT_EQ(record.badBlockCount, 1 + (c.logged ? 1 : 0));
    // The sense read is sent to the failing position without a guard.
    EXPECT_EQ(machine->Opcodes(), (std::vector<uint8_t>{wire::kOpReadVerify, wire::kOpReadSense}));
    EXPECT_EQ(machine->Commands()[1].device, 0xB0);
}

using F = Failure;

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyCases,
    ::testing::Values(
        ClassifyCase{"Family3150BadBlock", 3150, 3150, F::Unreadable, 0, true, 0, true},
        // 3095 reads its code at byte 12, where a 3150 drive leaves 00h.
        ClassifyCase{"Family3095CodeAtByte12", 3150, 3095, F::Unreadable, 0, false, 7, false},
        ClassifyCase{"Family3095BadBlock", 3095, 3095, F::Unreadable, 0, true, 0, true},
        ClassifyCase{"Family2517BadBlock", 2517, 2517, F::Unreadable, 0, true, 0, true},
        // 2517 reads its key at byte 4, where a 3150 drive leaves 00h.
        ClassifyCase{"Family2517KeyAtByte4", 3150, 2517, F::Unreadable, 0, false, 7, false},
        ClassifyCase{"Family2517Hardware", 2517, 2517, F::Hardware, 0, false, 3, false},
        ClassifyCase{"Family3150Hardware", 3150, 3150, F::Hardware, 0, false, 3, false},
        ClassifyCase{"TimeoutWithPlainSense", 3150, 3150, F::TimedOut, 0, false, 2, false},
        // Hardware is checked before the time-out.
        ClassifyCase{"Family2517HardwareAfterTimeout", 2517, 2517, F::TimedOutHardware, 0, false, 3,
                     false},
        // A timed-out command is not logged even when the sense says bad block.
        ClassifyCase{"TimeoutBeforeBadBlock", 3150, 3150, F::TimedOutUnreadable, 0, false, 2, false},
        ClassifyCase{"Family3150CodeNotReady", 3150, 3150, F::NotReady, 0, false, 3, false},
        ClassifyCase{"OtherSense", 3150, 3150, F::OutOfRange, 0, false, 7, false},
        ClassifyCase{"NinthEntryThenTenth", 3150, 3150, F::Unreadable, 9, false, 4, true},
        ClassifyCase{"LogAlreadyFull", 3150, 3150, F::Unreadable, 10, false, 4, false}),
    [](const ::testing::TestParamInfo<ClassifyCase>& info) { return std::string(info.param.name); });

TEST_F(Classify, CapturesTheCommandAsIssuedAndTheRegistersOfTheFailure) {
    Boot(FailingDrive(3160, 1, F::Unreadable));
    app->familyCode = 3160;
    records[1].logCount = 4;
    records[1].currentStep = 4;
    // What the next entry's place held before: nothing may be written there.
    std::memset(records[1].cmdLog[5], 0xEE, sizeof records[1].cmdLog[5]);
    FailReadVerify(1);
    ASSERT_TRUE(app->ClassifyDeviceError(1));

    // Step, then features, count, LBA low, mid, high, device, command.
    const uint8_t command[9] = {4, 0x00, 0x08, 0x50, 0x34, 0x12, 0xF0, 0x40, 0};
    // Step, then error, count, LBA low, mid, high, device, status: the drive
    // reports the unreadable sector and the two sectors from it to the end.
    const uint8_t result[9] = {4, 0x40, 0x02, 0x56, 0x34, 0x12, 0xF0, 0x51, 0};
    EXPECT_EQ(std::vector<uint8_t>(records[1].cmdLog[4], records[1].cmdLog[4] + 9),
              std::vector<uint8_t>(command, command + 9));
    EXPECT_EQ(std::vector<uint8_t>(records[1].regLog[4], records[1].regLog[4] + 9),
              std::vector<uint8_t>(result, result + 9));
    EXPECT_EQ(records[1].cmdLog[5][0], 0xEE);
}

// Where the drive says its READ VERIFY of 123450h..123457h failed.  A sector
// is believed only inside the command's range and with UNC; any other is
// logged as the command's first sector, marked never to be rewritten, and a
// failure without UNC is no bad block whatever the sense (it may be left
// from an earlier command).
TEST_F(Classify, TheFailingSectorIsBelievedOnlyInsideTheCommandAndWithUnc) {
    const std::vector<sim::CommandMatch> readVerify = {{wire::kOpReadVerify, std::nullopt}};
    const auto reports = [&](uint32_t lba) {
        return test::Leaves(
            readVerify, {std::nullopt, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
                         static_cast<uint8_t>(lba >> 16), std::nullopt});
    };
    const auto endsWith = [&](uint8_t error, sim::Sense sense) {
        sim::FaultRule rule = test::Refuses(readVerify);
        rule.error = error;
        rule.sense = sense;
        return rule;
    };
    const sim::Sense unreadable = {0x03, 0x11, 0x00};
    const struct {
        const char* name;
        std::vector<sim::FaultRule> rules;
        bool logged;
        uint32_t loggedLba;
        uint8_t unrestorable;
    } cases[] = {
        {"the unreadable sector", {}, true, kBadSector, 0},
        {"the range's last sector", {reports(kScanStart + 7)}, true, kScanStart + 7, 0},
        {"LBA registers 0", {reports(0)}, true, kScanStart, 1},
        {"the sector before the range", {reports(kScanStart - 1)}, true, kScanStart, 1},
        {"the sector after the range", {reports(kScanStart + 8)}, true, kScanStart, 1},
        {"LBA bits 24-27 in the device byte",
         {test::Leaves(readVerify, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0xF1})},
         true,
         kScanStart,
         1},
        // The abort leaves the range's first sector in the address registers.
        {"UNC with another error bit", {endsWith(0x41, unreadable)}, true, kScanStart, 0},
        {"ABRT with an unreadable-sector sense",
         {endsWith(wire::kErrorAbrt, unreadable)},
         false,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DriveConfig drive = FailingDrive(3150, 1, F::Unreadable);
        drive.faultRules = c.rules;
        Boot(drive);
        app->familyCode = 3150;
        records[1].currentStep = 3;
        FailReadVerify(1);

        EXPECT_EQ(app->ClassifyDeviceError(1), c.logged);
        EXPECT_EQ(app->errorClass, c.logged ? 0 : 7);
        ASSERT_EQ(records[1].logCount, c.logged ? 1 : 0);
        EXPECT_EQ(records[1].badBlockCount, records[1].logCount);
        if (!c.logged) continue;
        EXPECT_EQ(LoggedLba(records[1].regLog[0]), c.loggedLba);
        EXPECT_EQ(records[1].cmdLog[0][kCmdLogUnrestorable], c.unrestorable);
        EXPECT_EQ(records[1].regLog[0][kRegLogError] & 0x40, 0x40);
    }
}

// After a verdict (a SMART check, a buffer read back different) no command
// failed: a sense that still reports an unreadable sector is an earlier
// command's, and the command just sent is not a bad block.
TEST_F(Classify, AfterAVerdictAnUnreadableSectorSenseLogsNothing) {
    sim::DriveConfig drive = FailingDrive(3155, 0, F::Unreadable);
    Boot(drive);
    app->familyCode = 3155;
    records[0].currentStep = 6;
    FailReadVerify(0);
    machine->ForgetCommands();
    ASSERT_TRUE(app->SmartCommand(0, CAta::NonData, 0xD8));
    ASSERT_TRUE(app->SmartCommand(0, CAta::NonData, 0xDA));

    EXPECT_FALSE(app->ClassifyDeviceError(0, CDrvInfo::VerdictOnly));
    EXPECT_EQ(app->errorClass, 7);
    EXPECT_EQ(records[0].logCount, 0);
    EXPECT_EQ(records[0].badBlockCount, 0);
    EXPECT_EQ(machine->Opcodes(),
              (std::vector<uint8_t>{wire::kOpSmart, wire::kOpSmart, wire::kOpReadSense}));
}

TEST_F(Classify, AbortedSenseReadIsItselfTheClassification) {
    sim::DriveConfig drive = FailingDrive(3150, 0, F::Unreadable);
    drive.faults = {"sense-aborted"};
    Boot(drive);
    app->familyCode = 3150;
    FailReadVerify(0);
    EXPECT_FALSE(app->ClassifyDeviceError(0));
    EXPECT_EQ(app->errorClass, 6);
    EXPECT_EQ(records[0].logCount, 0);
    EXPECT_EQ(records[0].badBlockCount, 0);
    EXPECT_EQ(machine->Commands().size(), 2u);  // no retry
}

TEST_F(Classify, SenseReadMovesOneSectorAlthoughItsCountIsZero) {
    Boot(test::SupportedDrive(2));
    app->explicitCount = 7;
    ASSERT_TRUE(app->ReadSenseData(2));
    const TraceEntry c = machine->Commands().at(0);
    EXPECT_EQ(c.command, wire::kOpReadSense);
    EXPECT_EQ(c.position, 2);
    EXPECT_EQ(c.device, 0xA0);
    EXPECT_EQ(c.features | c.sectorCount | c.lbaLow | c.lbaMid | c.lbaHigh, 0);
    EXPECT_EQ(c.sectors, 1u);
    EXPECT_EQ(app->readBuffer[0], 0x70);  // fixed-format sense of a current error
    EXPECT_FALSE(app->explicitCountMode);
}

TEST_F(Classify, SetFeaturesRegisters) {
    Boot(test::SupportedDrive(3));
    ASSERT_TRUE(app->SetFeatures(3, 0x82, 0x00));
    const TraceEntry c = machine->Commands().at(0);
    EXPECT_EQ(c.command, 0xEF);
    EXPECT_EQ(c.features, 0x82);
    EXPECT_EQ(c.sectorCount, 0x00);
    EXPECT_EQ(c.lbaLow, 0x01);
    EXPECT_EQ(c.lbaMid, 0x00);
    EXPECT_EQ(c.lbaHigh, 0x00);
    EXPECT_EQ(c.device, 0xB0);
    EXPECT_EQ(c.position, 3);
}

}  // namespace
