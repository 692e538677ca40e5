// Drives that report a failing sector wrongly (a bridge, firmware or damaged
// drive), through the whole interactive run with a technician who answers
// Yes wherever a restoration is offered: no sector but the one a failed read
// found unreadable on the tested drive is ever rewritten, on either drive of
// the channel, and a scan that had to pass sectors over ends as a failure.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outcome_fixture.h"
#include "support/ata_wire.h"
#include "support/rule_builder.h"

namespace outcome_test {
namespace {

// Read by the QUICK TEST's first scan (the READ VERIFY of 149760..150015)
// and by none of its random reads.
constexpr uint32_t kBadSector = kOuterSector;
constexpr uint32_t kLaterBadSector = kOtherOuterSector;
constexpr uint32_t kFarSector = 290000;
const sim::Sense kUnreadable = {0x03, 0x11, 0x00};

const std::vector<sim::CommandMatch> kReadVerify = {{wire::kOpReadVerify, {}}};
const std::vector<sim::CommandMatch> kReadSectors = {{wire::kOpReadSectors, {}}};

// `rule` takes the READ VERIFY over `lba`: every one, or only the first.
sim::FaultRule OverSector(sim::FaultRule rule, uint32_t lba, bool once = false) {
    rule.hasRange = true;
    rule.firstLba = rule.lastLba = lba;
    rule.nth = once ? 1 : 0;
    return rule;
}

sim::ResultRegisters AddressOf(uint32_t lba) {
    return {std::nullopt, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
            static_cast<uint8_t>(lba >> 16), std::nullopt};
}
sim::ResultRegisters DeviceByte(uint8_t device) {
    return {std::nullopt, std::nullopt, std::nullopt, std::nullopt, device};
}

// The READ VERIFY over `lba` ends with `error` and `sense` (none: the sense
// of the last error stays).
sim::FaultRule FailsWith(uint8_t error, std::optional<sim::Sense> sense) {
    sim::FaultRule rule = test::Refuses(kReadVerify);
    rule.error = error;
    rule.sense = sense;
    return rule;
}

// Once only, an unreadable sector that a retry reads: the failure names LBA 0.
std::vector<sim::FaultRule> OnceNamingSectorZero(uint32_t lba) {
    return {OverSector(FailsWith(wire::kErrorUnc, kUnreadable), lba, true),
            OverSector(test::Leaves(kReadVerify, AddressOf(0)), lba, true)};
}

struct HostileDrive {
    const char* name;
    std::vector<uint32_t> badSectors;  // really unreadable on the tested drive
    std::vector<sim::FaultRule> rules;
    bool comprehensive;  // the answer to the offer of a COMPREHENSIVE TEST
    StoredRecord stored;
    const char* status;               // the drive's row
    std::vector<uint32_t> rewritten;  // sectors of the tested drive
};

class HostileDrives : public OutcomeTest {
protected:
    // Yes to every restoration, the COMPREHENSIVE TEST as the row says, any
    // key to the other dialogs; the run stops at the configuration screen.
    void AnswerDialogs(bool comprehensive) {
        const auto record = machine->beforeKeyWait;
        machine->beforeKeyWait = [this, record, comprehensive] {
            record();
            switch (DialogOn(test::Screen::Of(machine->TextMemory()))) {
                case 0:
                    return;
                case CTalq::kDialogQuickRestoreOffer:
                case CTalq::kDialogCompRestoreOffer:
                    TypeAhead("Enter");
                    return;
                case CTalq::kDialogQuickCompOffer:
                case CTalq::kDialogRestoredCompOffer:
                    TypeAhead(comprehensive ? "Enter" : "Esc");
                    return;
                default:
                    TypeAhead("x");
                    return;
            }
        };
    }

    void Check(const HostileDrive& h) {
        SCOPED_TRACE(h.name);
        sim::DriveConfig tested = SupportedDrive(0);
        tested.badSectors = h.badSectors;
        tested.faultRules = h.rules;
        // The neighbour takes a command sent with the slave bit.
        Boot({tested, SupportedDrive(1)});
        AnswerDialogs(h.comprehensive);
        Keys(std::string(kAgree) + " Enter");
        ASSERT_EQ(RunProgram(), kStillWaiting);

        std::vector<std::pair<int, uint32_t>> written;
        for (const sim::TraceEntry& sent : Sent(wire::kOpWriteSectors)) {
            written.push_back({sent.position, sent.Lba28()});
        }
        std::vector<std::pair<int, uint32_t>> expected;
        for (uint32_t lba : h.rewritten) expected.push_back({0, lba});
        EXPECT_EQ(written, expected);
        // The images hold nothing but what those writes put there.
        EXPECT_EQ(DriveAt(0).Store().Image().SectorsInMemory(), h.rewritten.size());
        EXPECT_EQ(DriveAt(1).Store().Image().SectorsInMemory(), 0u);
        for (uint32_t lba : h.rewritten) EXPECT_TRUE(DriveAt(0).Store().Readable(lba));

        EXPECT_EQ(StoredAt(0), h.stored);
        EXPECT_EQ(Row(0).substr(std::string(kRowStart).size(), 4), h.status);
    }
};

TEST_F(HostileDrives, RewriteOnlyTheSectorAFailedReadFoundUnreadable) {
    const HostileDrive cases[] = {
        // The failure is logged at the command's first sector, never offered,
        // and the scan goes on behind the command: the sectors passed over
        // fail the drive.
        {"LBA registers 0 in the QUICK TEST",
         {},
         OnceNamingSectorZero(kBadSector),
         false,
         Stored(0xA101, 1),
         "FAIL",
         {}},
        {"LBA registers 0 in the COMPREHENSIVE TEST",
         {},
         OnceNamingSectorZero(kMiddleSectors[0]),
         true,
         Stored(0xB101, 1),
         "FAIL",
         {}},
        // The address is right; the device byte names the other drive.
        {"slave bit in the device register",
         {kBadSector},
         {OverSector(test::Leaves(kReadVerify, DeviceByte(0xF0)), kBadSector)},
         false,
         Stored(0xD010, 2),
         "DONE",
         {kBadSector}},
        {"ABRT with an unreadable-sector sense",
         {},
         {OverSector(FailsWith(wire::kErrorAbrt, kUnreadable), kBadSector, true)},
         false,
         Stored(0xA199, 1),
         "FAIL",
         {}},
        // The sense of the real bad sector before is still the drive's last.
        {"ABRT keeping the sense of an earlier bad sector",
         {kMiddleSectors[0]},
         {OverSector(FailsWith(wire::kErrorAbrt, std::nullopt), kMiddleSectors[1], true)},
         true,
         Stored(0xB199, 1),
         "FAIL",
         {}},
        // The later bad sector is still read and found: two blocks fail the drive.
        {"failing LBA far beyond the command",
         {kBadSector, kLaterBadSector},
         {OverSector(test::Leaves(kReadVerify, AddressOf(kFarSector)), kBadSector)},
         false,
         Stored(0xA101, 1),
         "FAIL",
         {}},
    };
    for (const HostileDrive& h : cases) Check(h);
}

// The restoration's read-back (one sector) that the drive ends before its
// block, with no error and no data: nothing was read, so the sector is not
// restored, the restoration stops there, and the next bad sector of the
// COMPREHENSIVE TEST is never written.
TEST_F(HostileDrives, ARestorationWhoseReadBackBringsNothingIsNotVerified) {
    sim::FaultRule nothing;
    nothing.commands = kReadSectors;
    nothing.effect = sim::FaultEffect::EndPhase;
    nothing.block = 0;
    Check({"read-back ended before its block",
           {kMiddleSectors[0], kMiddleSectors[1]},
           {OverSector(nothing, kMiddleSectors[0])},
           true,
           Stored(0xE111, 2),
           "DONE",
           {kMiddleSectors[0]}});
}

}  // namespace
}  // namespace outcome_test
