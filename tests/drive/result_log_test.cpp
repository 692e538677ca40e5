// The result record: both forms byte for byte as the simulated drive keeps
// them in its log area, the commands that write and read them, the compact
// record's location by family, and the fields the writer computes (total
// time, drive map).
#include <cstring>
#include <optional>
#include <vector>

#include "drive/log_record.h"
#include "support/ata_wire.h"
#include "support/bench.h"
#include "support/rule_builder.h"

namespace {

using DriveFixture = test::Bench;
using sim::TraceEntry;

const char kModel[] = "ZORVALE KWN4080EG                       ";  // 40 characters
const char kSerial[] = "SN25170000000000A3B7";                      // 20
const char kFirmware[] = "FW-2517A";                                // 8

class ResultLog : public DriveFixture {
protected:
    void SetUp() override {}

    // Where the next booted drive keeps its compact log sector (LBA high,
    // mid); empty: its family's place.
    std::vector<uint8_t> compactLocation;
    // Further rules of the next booted drive.
    std::vector<sim::FaultRule> rules;

    // A drive of `family` at `position` (with a neighbour on its channel),
    // `fault` and `compactLocation`, the machine's clock at 2026-12-16 09:30:45, and the application as a
    // test of that drive leaves it.
    void BootDrive(FamilyCode family, int position = 0, char letter17 = 'G', const char* fault = nullptr,
                   std::optional<sim::CommandMatch> aborted = std::nullopt) {
        sim::DriveConfig drive = test::DriveOfModel(std::string("ZORVALE KWN4080E") + letter17, position);
        drive.family = family;
        drive.compactLocation = compactLocation;
        drive.faultRules = rules;
        if (fault != nullptr) drive.faults = {fault};
        if (aborted.has_value()) {
            sim::FaultRule rule = test::Refuses({*aborted});
            rule.error = wire::kErrorAbrt;
            drive.faultRules.push_back(rule);
        }
        std::vector<sim::DriveConfig> drives = {drive};
        if (position % 2 == 1) drives.insert(drives.begin(), test::SupportedDrive(position - 1));
        sim::MachineConfig config = test::MachineWith(drives);
        config.startTime = "2026-12-16 09:30:45";
        Boot(config);
        app->familyCode = family;
        // Position 0 supported and tested, 1 no drive, 2 another supplier's
        // drive not tested, 3 a model that is not supported.
        records[0].driveClass = 0;
        records[0].tested = 1;
        records[1].driveClass = 2;
        records[2].driveClass = 1;
        records[3].driveClass = 3;
        records[3].tested = 1;
        std::strcpy(app->model, kModel);
        app->model[16] = letter17;
        // Whatever an earlier command left must not show in the record.
        std::memset(app->writeBuffer, 0x55, app->writeBufferSize);
    }
    std::vector<uint8_t> ExtendedOnDrive(int position) {
        const auto& area = DriveAt(position).Store().Vendor().log.Extended();
        return {area.begin(), area.end()};
    }
    std::vector<uint8_t> CompactOnDrive(int position) {
        const auto& area = DriveAt(position).Store().Vendor().log.Compact();
        return {area.begin(), area.end()};
    }

    // The logged drive's record: two bad blocks, the second one restored.
    void FillRecord(int p) {
        DriveRecord& r = records[p];
        std::memcpy(r.model, kModel, 41);
        std::memcpy(r.serial, kSerial, 21);
        std::memcpy(r.firmware, kFirmware, 9);
        r.errorCode = 0xA198;
        r.codeModelChar = 'N';
        r.codeSerialDigit = '7';
        r.badBlockCount = 2;
        r.result = 2;
        const uint8_t times[6][3] = {{10, 20, 30}, {11, 20, 20}, {0, 59, 50},
                                     {11, 21, 0},  {12, 21, 15}, {1, 0, 15}};
        std::memcpy(r.quickStart, times, sizeof(times));
        r.logCount = 2;
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 9; ++i) {
                r.cmdLog[k][i] = static_cast<uint8_t>(0x10 * (k + 1) + i);
                r.regLog[k][i] = static_cast<uint8_t>(0x80 + 0x10 * k + i);
            }
            r.cmdLog[k][8] = 0;
        }
        r.regLog[0][8] = 0;
        r.regLog[1][8] = 1;
        r.cmdLog[2][0] = 0x99;  // beyond logCount: never copied
    }

    // The record as the format describes it, written out offset by offset;
    // `body` is where the model starts (6 compact, 12 extended).
    static void PutBody(std::vector<uint8_t>& e, size_t body, int position) {
        std::memcpy(&e[body], kModel, 40);
        std::memcpy(&e[body + 40], kSerial, 20);
        std::memcpy(&e[body + 60], kFirmware, 8);
        const uint8_t fields[] = {
            static_cast<uint8_t>(position), 0xA0, 0x10, 0xA1, 0x98, 'N', '7', 2, 2,
            10, 20, 30, 11, 20, 20, 0, 59, 50, 11, 21, 0, 12, 21, 15, 1, 0, 15,
            2, 0, 5,                                   // total 0:59:50 + 1:00:15
            0x12, 0x16, 0x20, 0x26, 0x09, 0x30, 0x45,  // month, day, century, year, h, m, s
            2};                                        // logCount
        std::memcpy(&e[body + 68], fields, sizeof(fields));
        const uint8_t entries[2][16] = {
            {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0,
             0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87},
            {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 1,
             0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97}};
        std::memcpy(&e[body + 106], entries, sizeof(entries));
    }
    static std::vector<uint8_t> ExpectedExtended(int position) {
        std::vector<uint8_t> e(1024, 0xFF);
        std::memcpy(&e[0], "QLTALQ    \x06\x14", 12);
        PutBody(e, 12, position);
        std::fill(e.begin() + 512, e.end(), 0x00);
        return e;
    }
    static std::vector<uint8_t> ExpectedCompact(int position) {
        std::vector<uint8_t> e(512, 0xFF);
        std::memcpy(&e[0], "TALQ\x06\x14", 6);
        PutBody(e, 6, position);
        return e;
    }

};

TEST_F(ResultLog, ExtendedRecordOfA2517DriveWithTwoLoggedBlocks) {
    BootDrive(2517);
    FillRecord(0);
    ASSERT_TRUE(app->SaveResultLog(0));

    EXPECT_EQ(machine->Opcodes(), (std::vector<uint8_t>{wire::kOpGuard, wire::kOpWriteLogArea, wire::kOpReadPages}));
    const TraceEntry write = machine->Commands()[1];
    EXPECT_EQ(write.features, 0xA0);
    EXPECT_EQ(write.sectorCount, 0x01);
    EXPECT_EQ(write.lbaLow | write.lbaMid | write.lbaHigh, 0);
    EXPECT_EQ(write.device, 0xA0);
    EXPECT_EQ(write.sectors, 2u);
    EXPECT_EQ(ExtendedOnDrive(0), ExpectedExtended(0));
    const TraceEntry read = machine->Commands()[2];
    EXPECT_EQ(read.features, 0xA0);
    EXPECT_EQ(read.sectorCount, 0x00);
    EXPECT_EQ(read.device, 0xA0);
    EXPECT_EQ(read.sectors, 2u);
    EXPECT_FALSE(app->explicitCountMode);

    // Written back into the drive record as well.
    EXPECT_EQ(records[0].totalElapsed[0], 2);
    EXPECT_EQ(records[0].totalElapsed[1], 0);
    EXPECT_EQ(records[0].totalElapsed[2], 5);
    EXPECT_EQ(uint16_t{records[0].driveMap}, 0xA010);
}

TEST_F(ResultLog, ExtendedReadBackDifferingInTheSecondSectorFails) {
    // The drive changes the last byte it gives back.
    BootDrive(2517, 0, 'G', "log-readback-corrupt");
    FillRecord(0);
    EXPECT_FALSE(app->SaveResultLog(0));
    EXPECT_EQ(machine->Commands().size(), 3u);
}

// A read-back whose phase the drive ends after the first sector brings no
// second sector: what an earlier read-back of the same record left in the
// read buffer must not pass for it.
TEST_F(ResultLog, ExtendedReadBackThatEndsEarlyFails) {
    sim::FaultRule endsEarly;
    endsEarly.commands = {{wire::kOpReadPages, 0xA0}};
    endsEarly.effect = sim::FaultEffect::EndPhase;
    endsEarly.block = 1;
    endsEarly.nth = 2;
    rules = {endsEarly};
    BootDrive(2517);
    FillRecord(0);
    ASSERT_TRUE(app->SaveResultLog(0));

    EXPECT_FALSE(app->SaveResultLog(0));
    EXPECT_EQ(machine->Commands().back().command, wire::kOpReadPages);
    EXPECT_EQ(machine->Commands().back().sectors, 1u);
}

// Either form ends at its first command that fails: the sense read, the
// guard, the record write, the read-back, or (extended) a read-back that
// differs.
TEST_F(ResultLog, EachFormStopsAtTheFirstFailedCommand) {
    using namespace wire;
    const struct {
        FamilyCode family;
        const char* fault;
        std::optional<sim::CommandMatch> aborted;
        std::vector<uint8_t> sent;
    } cases[] = {{3171, "guard-refused", {}, {kOpGuard}},
                 {3171, "log-write-refused", {}, {kOpGuard, kOpWriteLogArea}},
                 {3171, nullptr, sim::CommandMatch{kOpReadPages, 0xA0}, {kOpGuard, kOpWriteLogArea, kOpReadPages}},
                 {3171, "log-readback-corrupt", {}, {kOpGuard, kOpWriteLogArea, kOpReadPages}},
                 {3160, "sense-aborted", {}, {kOpReadSense}},
                 {3160, "guard-refused", {}, {kOpReadSense, kOpGuard}},
                 {3160, "log-write-refused", {}, {kOpReadSense, kOpGuard, kOpWriteCompactLog}},
                 {3160, nullptr, sim::CommandMatch{kOpReadCompactLog, std::nullopt},
                  {kOpReadSense, kOpGuard, kOpWriteCompactLog, kOpReadCompactLog}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << (c.fault ? c.fault : "aborted read-back"));
        BootDrive(c.family, 0, 'G', c.fault, c.aborted);
        FillRecord(0);
        EXPECT_FALSE(app->SaveResultLog(0));
        EXPECT_EQ(machine->Opcodes(), c.sent);
        EXPECT_FALSE(app->explicitCountMode);
    }
}

TEST_F(ResultLog, CompactRecordOfA3150Drive) {
    BootDrive(3150);
    FillRecord(0);
    ASSERT_TRUE(app->SaveResultLog(0));

    EXPECT_EQ(machine->Opcodes(),
              (std::vector<uint8_t>{wire::kOpReadSense, wire::kOpGuard, wire::kOpWriteCompactLog, wire::kOpReadCompactLog}));
    // The drive reports its log sector as 02h and 13h - 3 in bytes 19 and 20 of its sense.
    for (int i : {2, 3}) {
        const TraceEntry c = machine->Commands()[i];
        EXPECT_EQ(c.features, 0x00);
        EXPECT_EQ(c.sectorCount, 0x00);
        EXPECT_EQ(c.lbaLow, 0x00);
        EXPECT_EQ(c.lbaMid, 0x13);
        EXPECT_EQ(c.lbaHigh, 0x02);
        EXPECT_EQ(c.device, 0xA0);
    }
    EXPECT_EQ(CompactOnDrive(0), ExpectedCompact(0));
    EXPECT_EQ(machine->Commands()[3].sectors, 1u);
    EXPECT_FALSE(app->explicitCountMode);
}

struct LocationCase {
    const char* name;
    FamilyCode family;
    char letter17;
    int position;
    uint8_t sectorCount, lbaMid, lbaHigh, device;
    std::vector<uint8_t> stored = {};  // the drive's own place (high, mid); empty: the family's
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class CompactLocation : public ResultLog, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(CompactLocation, RegistersOfTheWriteAndTheReadBack) {
    const LocationCase& c = GetParam();
    compactLocation = c.stored;
    BootDrive(c.family, c.position, c.letter17);
    FillRecord(c.position);
    ASSERT_TRUE(app->SaveResultLog(c.position));
    const TraceEntry write = machine->Commands().at(2);
    const TraceEntry read = machine->Commands().at(3);
    ASSERT_EQ(write.command, wire::kOpWriteCompactLog);
    ASSERT_EQ(read.command, wire::kOpReadCompactLog);
    for (const TraceEntry* sent : {&write, &read}) {
        EXPECT_EQ(sent->position, c.position);
        EXPECT_EQ(sent->sectorCount, c.sectorCount);
        EXPECT_EQ(sent->lbaMid, c.lbaMid);
        EXPECT_EQ(sent->lbaHigh, c.lbaHigh);
        EXPECT_EQ(sent->device, c.device);
        EXPECT_EQ(sent->features | sent->lbaLow, 0);
    }
    EXPECT_EQ(write.sectors, 1u);
    EXPECT_EQ(CompactOnDrive(c.position), ExpectedCompact(c.position));
}

// The drives report their log sector at 02h 13h (bytes 18 and 19, or 19 and
// 20, holding 02h and 13h - 3), except the families that keep it fixed.
INSTANTIATE_TEST_SUITE_P(
    Families, CompactLocation,
    ::testing::Values(
        LocationCase{"F3150", 3150, 'G', 0, 0x00, 0x13, 0x02, 0xA0},
        LocationCase{"F3105", 3105, 'G', 3, 0x01, 0x13, 0x02, 0xF0},
        // The sense reports FEh: + 3 wraps to 01h and carries nothing into LBA high.
        LocationCase{"F3105Wrap", 3105, 'G', 3, 0x01, 0x01, 0x01, 0xF0, {0x01, 0x01}},
        LocationCase{"F3095", 3095, 'G', 1, 0x01, 0x13, 0x02, 0x50},
        LocationCase{"F2506", 2506, 'G', 0, 0x01, 0x13, 0x02, 0x40},
        LocationCase{"F3135W", 3135, 'W', 0, 0x00, 0xD8, 0x00, 0xA0},
        LocationCase{"F3135G", 3135, 'G', 2, 0x00, 0xE0, 0x00, 0xA0},
        LocationCase{"F3125W", 3125, 'W', 0, 0x00, 0xB2, 0x00, 0xA0},
        LocationCase{"F3125G", 3125, 'G', 0, 0x00, 0x13, 0x02, 0xE0},
        LocationCase{"F3160", 3160, 'G', 1, 0x00, 0x13, 0x02, 0xB0},
        // The sense reports FFh: + 3 wraps to 02h.
        LocationCase{"F3160Wrap", 3160, 'G', 1, 0x00, 0x02, 0x03, 0xB0, {0x03, 0x02}},
        LocationCase{"F2514", 2514, 'G', 0, 0x00, 0x13, 0x02, 0xA0},
        LocationCase{"F2509", 2509, 'G', 0, 0x01, 0x13, 0x02, 0xE0},
        LocationCase{"F3115", 3115, 'W', 0, 0x00, 0x13, 0x02, 0xE0}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST_F(ResultLog, FormChosenByFamily) {
    const FamilyCode extended[] = {3171, 2515, 2516, 2517, 2518};
    const FamilyCode compact[] = {3095, 3150, 3155, 3160, 2506, 2514};
    for (FamilyCode f : extended) {
        SCOPED_TRACE(f);
        BootDrive(f);
        FillRecord(0);
        EXPECT_TRUE(app->SaveResultLog(0));
        EXPECT_EQ(machine->Commands().at(0).command, wire::kOpGuard);
        EXPECT_EQ(ExtendedOnDrive(0), ExpectedExtended(0));
    }
    for (FamilyCode f : compact) {
        SCOPED_TRACE(f);
        BootDrive(f);
        FillRecord(0);
        EXPECT_TRUE(app->SaveResultLog(0));
        EXPECT_EQ(machine->Commands().at(0).command, wire::kOpReadSense);
        EXPECT_EQ(CompactOnDrive(0), ExpectedCompact(0));
    }
}

TEST_F(ResultLog, EmptyLogLeavesEverySlotAtTheFillByte) {
    BootDrive(3150);
    FillRecord(0);
    records[0].logCount = 0;
    ASSERT_TRUE(app->SaveResultLog(0));
    const std::vector<uint8_t> data = CompactOnDrive(0);
    EXPECT_EQ(data.at(111), 0);
    for (size_t i = 112; i < 512; ++i) EXPECT_EQ(data[i], 0xFF) << "offset " << i;
}

TEST(Durations, TotalCarriesSecondsAndMinutes) {
    struct Case {
        uint8_t quick[3], comp[3], total[3];
    } cases[] = {
        {{0, 59, 50}, {1, 0, 15}, {2, 0, 5}},
        {{0, 0, 30}, {0, 0, 30}, {0, 1, 0}},
        {{0, 59, 59}, {0, 59, 59}, {1, 59, 58}},
        {{3, 10, 0}, {0, 0, 0}, {3, 10, 0}},
    };
    for (const Case& c : cases) {
        uint8_t total[3];
        logrecord::AddDurations(c.quick, c.comp, total);
        EXPECT_EQ(std::vector<uint8_t>(total, total + 3), std::vector<uint8_t>(c.total, c.total + 3))
            << +c.quick[0] << ":" << +c.quick[1] << ":" << +c.quick[2];
    }
}

TEST_F(ResultLog, DriveMapHasOneNibblePerPosition) {
    BootDrive(3160);
    struct Case {
        uint8_t classes[4];
        uint8_t tested[4];
        uint16_t map;
    } cases[] = {
        {{0, 2, 1, 3}, {1, 0, 0, 1}, 0xA010},
        {{1, 0, 0, 0}, {1, 1, 0, 1}, 0xAA1A},
        {{2, 2, 3, 3}, {1, 1, 1, 1}, 0x0000},
    };
    for (const Case& c : cases) {
        for (int q = 0; q < 4; ++q) {
            records[q].driveClass = c.classes[q];
            records[q].tested = c.tested[q];
        }
        records[2].driveMap = 0;
        app->ComputeDriveMap(2);
        EXPECT_EQ(uint16_t{records[2].driveMap}, c.map);
        EXPECT_EQ(uint16_t{records[0].driveMap}, 0);  // only the logged position's record
    }
}

}  // namespace
