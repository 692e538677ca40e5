// The vendor side of the simulated ZORVALE drives through the raw ports:
// guard, sense data, error lists, log area, and their faults.
#include <gtest/gtest.h>

#include <filesystem>

#include "port_helpers.h"
#include "sim/drive/ata_drive.h"
#include "sim/drive/vendor_family.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

// Compared for equality, so a test that expects this value also requires BSY, DRQ and ERR to be
// clear.
constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;
constexpr uint8_t kReadyErr = kReady | kStatusErr;
constexpr Task kSense{0, 0, 0, 0, 0, 0xA0, kCmdVendorSense};

// The page number travels in the features register. The sector count does not give the transfer
// length: pages 0x31, 0x32 and 0x0F are read as eight blocks with a count of 1, and the log page
// 0xA0 as two blocks with a count of 0.
Task Page(uint8_t page) {
    return Task{page, static_cast<uint8_t>(page == 0xA0 ? 0 : 1), 0, 0, 0, 0xA0, kCmdVendorReadPages};
}

// Common ground for the vendor tests. Zorvale() configures a drive at position 0, and the two
// readers below address that same position, so a test has to Boot a machine holding the drive
// before calling them.
class VendorTest : public test::SimFixture {
protected:
    // The tests here pass only the model and leave the family at 0, so the family-specific layouts
    // they check follow from the model string.
    sim::DriveConfig Zorvale(const std::string& model, uint16_t family = 0) {
        sim::DriveConfig drive = Drive(0);
        drive.model = model;
        drive.family = family;
        return drive;
    }
    std::vector<uint8_t> DataIn(const Task& task, int blocks, Result* result) {
        return RunDataIn(0, task, blocks, result);
    }
    // Needs no guard command first, and checks the status itself so that callers can look at the
    // bytes alone.
    std::vector<uint8_t> SenseSector() {
        Result r{};
        std::vector<uint8_t> data = DataIn(kSense, 1, &r);
        EXPECT_EQ(r.status, kReady);
        return data;
    }
};

TEST(VendorFamilyTest, FirmwareKnowsItsFamilyFromTheModel) {
    struct Case {
        const char* model;
        uint16_t family;
    };
    // The lower-case row shows that the match ignores case. The last three rows expect 0: a model
    // code with no family, another maker's drive, and the maker's name with no model code.
    const Case cases[] = {
        {"ZORVALE K738AGEB", 3095},       {"ZORVALE KRS6857EG", 3150},
        {"ZORVALE KRS6809EW", 3155},      {"zorvale krl6080aveg", 3160},
        {"ZORVALE KWN4128EG", 2517},      {"ZORVALE KWQ4160EG", 2518},
        {"ZORVALE KXA2040EG", 0},         {"TORVIK TD120A", 0},
        {"ZORVALE", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::FamilyOfModel(c.model), c.family) << c.model;
}

TEST_F(VendorTest, GuardEnablesVendorCommandsUntilReset) {
    Boot(MachineWith({Zorvale("ZORVALE KRL6080AVEG")}));
    EXPECT_EQ(RunNonData(0, Page(0x31)).error, kErrorAbrt) << "refused before the guard";
    // kGuard ends with 0x96 in LBA high, so 0x97 leaves the other four key bytes right and proves
    // that a partial match is refused.
    Task wrong = kGuard;
    wrong.lbaHigh = 0x97;
    EXPECT_EQ(RunNonData(0, wrong).status, kReadyErr) << "one wrong guard byte";
    EXPECT_EQ(RunNonData(0, kGuard).status, kReady);
    Result r{};
    // RunDataIn stops at the first block without DRQ, so a size of 4096 shows that the drive
    // offered all eight blocks.
    EXPECT_EQ(DataIn(Page(0x31), 8, &r).size(), 8u * 512);
    EXPECT_EQ(DataIn(Page(0x32), 8, &r).size(), 8u * 512) << "the guard lasts for more than one command";
    // SRST has to be set and then cleared again, as the drive stays in reset while the bit is set.
    // The wait lets the reset finish before the next command is issued.
    platform::OutByte(kPrimaryControl, kControlSrst);
    platform::OutByte(kPrimaryControl, 0);
    WaitNotBusy(0);
    EXPECT_EQ(RunNonData(0, Page(0x31)).error, kErrorAbrt) << "a reset locks them again";
}

TEST_F(VendorTest, ConfiguredGuardReplacesTheDefault) {
    sim::DriveConfig drive = Zorvale("ZORVALE KRL6080AVEG");
    // The five bytes are matched against features, sector count, LBA low, LBA mid and LBA high, in
    // that order, as the accepted task below shows.
    drive.guard = {1, 2, 3, 4, 5};
    Boot(MachineWith({drive}));
    EXPECT_EQ(RunNonData(0, kGuard).status, kReadyErr);
    EXPECT_EQ(RunNonData(0, Task{1, 2, 3, 4, 5, 0xA0, kCmdVendorGuard}).status, kReady);
}

TEST_F(VendorTest, OtherSuppliersDrivesHaveNoVendorCommands) {
    Boot(MachineWith({Zorvale("TORVIK TD120A")}));
    for (const Task& task : {kGuard, kSense}) {
        Result r = RunNonData(0, task);
        EXPECT_EQ(r.status, kReadyErr) << int(task.command);
        EXPECT_EQ(r.error, kErrorAbrt) << int(task.command);
    }
}

TEST_F(VendorTest, SenseSectorReportsTheLastErrorAtTheFamilysOffsets) {
    struct Case {
        const char* model;
        size_t keyByte;
        size_t ascByte;
        size_t highByte;  // where the compact log location is reported
        size_t midByte;
    };
    const Case cases[] = {
        {"ZORVALE K738AGEB", 2, 12, 18, 19},     // 3095
        {"ZORVALE KRS6857EG", 2, 13, 19, 20},    // 3150
        {"ZORVALE KWE4080EG", 2, 12, 18, 19},    // 2508
        {"ZORVALE KWB4080EG", 2, 13, 18, 19},    // 2513
        {"ZORVALE KWN4128EG", 4, 5, 18, 19},     // 2517
    };
    for (const Case& c : cases) {
        sim::DriveConfig drive = Zorvale(c.model);
        // The verify below covers LBA 3990 to 4009, so it runs into this sector and leaves a
        // medium error for the sense read to report.
        drive.badSectors = {4000};
        drive.variantByte = 0x20;
        Boot(MachineWith({drive}));
        EXPECT_EQ(RunNonData(0, LbaTask(kCmdReadVerify, 3990, 20)).error, kErrorUnc) << c.model;
        std::vector<uint8_t> sense = SenseSector();
        ASSERT_EQ(sense.size(), 512u) << c.model;
        EXPECT_EQ(sense[c.keyByte], 0x03) << c.model;
        EXPECT_EQ(sense[c.ascByte], 0x11) << c.model;
        // The compact log sector sits at LBA high 02h, mid 13h.
        EXPECT_EQ(sense[c.highByte], 0x02) << c.model;
        EXPECT_EQ(sense[c.midByte], 0x10) << c.model;
        EXPECT_EQ(SenseSector()[c.keyByte], 0x03) << c.model << ": the sense outlives its read";
    }
}

TEST_F(VendorTest, ADriveThatClearsItsSenseReportsNoErrorOnTheSecondRead) {
    sim::DriveConfig drive = Zorvale("ZORVALE KRS6857EG");
    drive.badSectors = {4000};
    drive.behaviour.senseKeptAfterRead = false;
    Boot(MachineWith({drive}));
    // Run only to leave an error behind; its result is checked in the test above.
    RunNonData(0, LbaTask(kCmdReadVerify, 3990, 20));
    EXPECT_EQ(SenseSector()[2], 0x03);
    EXPECT_EQ(SenseSector()[2], 0x00);
}

TEST_F(VendorTest, ErrorListPagesFollowTheFamilyLayout) {
    struct Case {
        const char* model;
        uint8_t page;
        size_t stride;
        // Offsets of the sense key, ASC and ASCQ inside one entry, in the order of the expected
        // array below.
        std::array<size_t, 3> bytes;
    };
    const Case cases[] = {
        {"ZORVALE KRL6080AVEG", 0x31, 128, {2, 13, 14}},  // 3160
        {"ZORVALE KRS6857EW", 0x31, 256, {2, 13, 14}},    // 3155
        {"ZORVALE KRV6080EG", 0x0F, 256, {2, 13, 14}},    // 3135
        {"ZORVALE KWN4128EG", 0x31, 128, {4, 5, 6}},      // 2517
    };
    // The entries differ from one another, so a wrong stride or a swapped field shows up as a
    // wrong value.
    const std::vector<sim::Sense> list = {{4, 3, 0x80}, {4, 0xC4, 1}, {3, 0x11, 0}};
    for (const Case& c : cases) {
        sim::DriveConfig drive = Zorvale(c.model);
        drive.errorLists.list31 = list;
        drive.errorLists.list32 = {{4, 0x15, 1}};
        Boot(MachineWith({drive}));
        RunNonData(0, kGuard);
        Result r{};
        std::vector<uint8_t> data = DataIn(Page(c.page), 8, &r);
        ASSERT_EQ(data.size(), 4096u) << c.model;
        // Byte 2 of a page holds the number of entries in the list.
        EXPECT_EQ(data[2], 3) << c.model;
        for (size_t i = 0; i < list.size(); ++i) {
            // Entries start after a 256-byte header. With a stride of 128, entry 2 begins at 512,
            // and family 2517 keeps its ASC at offset 5, so 0x11 is expected at byte 517.
            const size_t at = 256 + i * c.stride;
            const uint8_t expected[3] = {list[i].key, list[i].asc, list[i].ascq};
            for (size_t k = 0; k < 3; ++k) EXPECT_EQ(data[at + c.bytes[k]], expected[k]) << c.model << " entry " << i;
        }
        // Page 0x32 is shared by these families and uses the same entry layout, while the first
        // list sits on page 0x31 or 0x0F depending on the family.
        data = DataIn(Page(0x32), 8, &r);
        EXPECT_EQ(data[2], 1) << c.model;
        EXPECT_EQ(data[256 + c.bytes[1]], 0x15) << c.model;
        const uint8_t otherPage = c.page == 0x31 ? 0x0F : 0x31;
        EXPECT_EQ(RunNonData(0, Page(otherPage)).error, kErrorAbrt) << c.model << ": not its page";
    }
}

TEST_F(VendorTest, LongErrorListReportsItsCountButCarriesWhatFits) {
    sim::DriveConfig drive = Zorvale("ZORVALE KRS6857EG");  // 256-byte entries: 15 fit
    drive.errorLists.list31 = std::vector<sim::Sense>(40, {3, 0x11, 0});
    Boot(MachineWith({drive}));
    RunNonData(0, kGuard);
    Result r{};
    std::vector<uint8_t> data = DataIn(Page(0x31), 8, &r);
    // The count is the full list length, not the number of entries sent. A page has room for (4096
    // - 256) / 256 = 15 entries, so the last one starts at 3840 and its ASC is at 3853.
    EXPECT_EQ(data[2], 40);
    EXPECT_EQ(data[256 + 14 * 256 + 13], 0x11);
}

// Fills the record with a rising pattern that wraps at 256: seed 7 gives 7, 20, 33 and so on.
// Neighbouring bytes differ, so swapped bytes within a word or a shift by one are noticed.
std::vector<uint8_t> Record(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(seed + i * 13);
    return data;
}

TEST_F(VendorTest, ExtendedLogAreaIsWrittenReadBackAndSurvivesTheRun) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "talq_vendor_log.bin";
    // A file left by an earlier run would break the check below that nothing exists before the
    // first write.
    std::filesystem::remove(file);
    sim::DriveConfig drive = Zorvale("ZORVALE KWN4128EG");
    drive.variantByte = 0x20;
    drive.logArea = file.string();
    const std::vector<uint8_t> record = Record(1024, 7);
    {
        Boot(MachineWith({drive}));
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is created before a write";
        RunNonData(0, kGuard);
        // RunDataOut sends the 1024 bytes as two blocks of 512, although the sector count register
        // holds 1.
        EXPECT_EQ(RunDataOut(0, Task{0xA0, 1, 0, 0, 0, 0xA0, kCmdVendorLogWrite}, record).status, kReady);
        Result r{};
        EXPECT_EQ(DataIn(Page(0xA0), 2, &r), record);
        EXPECT_EQ(r.status, kReady);
        EXPECT_EQ(RunNonData(0, Task{0, 1, 0, 0x13, 0x02, 0xE0, kCmdVendorCompactWrite}).error, kErrorAbrt)
            << "the compact form is not this family's";
    }
    Boot(MachineWith({drive}));  // the next run
    // Looks into the drive's store directly, so the new machine needs no guard or read command.
    // The record can only have come from the log file, since this machine has written nothing.
    const auto& area = machine->DriveAt(0)->Store().Vendor().log.Extended();
    EXPECT_EQ(std::vector<uint8_t>(area.begin(), area.end()), record);
    std::filesystem::remove(file);
}

TEST_F(VendorTest, CompactLogSectorLivesAtTheReportedLocation) {
    struct Case {
        const char* model;
        uint8_t high;
        uint8_t mid;
    };
    const Case cases[] = {
        {"ZORVALE KRS6857EG", 0x02, 0x13},  // reported in sense bytes 19 and 20
        {"ZORVALE KRQ6080EG", 0x02, 0x13},  // reported in sense bytes 18 and 19
        {"ZORVALE KRV6080EW", 0x00, 0xD8},  // fixed by the firmware
        {"ZORVALE KRV6080EG", 0x00, 0xE0},
        {"ZORVALE KRY6080EW", 0x00, 0xB2},
    };
    for (const Case& c : cases) {
        Boot(MachineWith({Zorvale(c.model)}));
        RunNonData(0, kGuard);
        const std::vector<uint8_t> record = Record(512, 3);
        Result w = RunDataOut(0, Task{0, 0, 0, c.mid, c.high, 0xA0, kCmdVendorCompactWrite}, record);
        EXPECT_EQ(w.status, kReady) << c.model;
        Result r{};
        EXPECT_EQ(DataIn(Task{0, 0, 0, c.mid, c.high, 0xA0, kCmdVendorCompactRead}, 1, &r), record) << c.model;
        // Checking the stored sector as well as the read-back catches a write and a read that
        // agree with each other but miss the compact sector.
        const auto& sector = machine->DriveAt(0)->Store().Vendor().log.Compact();
        EXPECT_EQ(std::vector<uint8_t>(sector.begin(), sector.end()), record) << c.model;
        // One step past the right LBA mid, for example 0x14 instead of 0x13. The expected error is
        // IDNF rather than ABRT, which separates a wrong address from a command the family does
        // not have.
        Result elsewhere = RunNonData(0, Task{0, 0, 0, static_cast<uint8_t>(c.mid + 1), c.high, 0xA0,
                                              kCmdVendorCompactRead});
        EXPECT_EQ(elsewhere.error, kErrorIdnf) << c.model;
        EXPECT_EQ(RunNonData(0, Task{0xA0, 1, 0, 0, 0, 0xA0, kCmdVendorLogWrite}).error, kErrorAbrt)
            << c.model << ": the extended form is not this family's";
    }
}

TEST_F(VendorTest, VendorFaultsRefuseTheirCommand) {
    struct Case {
        const char* fault;
        Task task;
        bool guardFirst;
    };
    const Case cases[] = {
        {"guard-refused", kGuard, false},
        {"sense-aborted", kSense, false},
        {"error-list-aborted", Page(0x31), true},
        {"error-list-aborted", Page(0x32), true},
        {"log-write-refused", Task{0, 0, 0, 0x13, 0x02, 0xA0, kCmdVendorCompactWrite}, true},
    };
    for (const Case& c : cases) {
        sim::DriveConfig drive = Zorvale("ZORVALE KRS6857EG");
        drive.faults = {c.fault};
        Boot(MachineWith({drive}));
        // These commands are aborted without the guard anyway, so it must be accepted first for
        // the abort to be the fault's doing. The guard and sense rows run without it.
        if (c.guardFirst) {
            ASSERT_EQ(RunNonData(0, kGuard).status, kReady) << c.fault;
        }
        Result r = RunNonData(0, c.task);
        EXPECT_EQ(r.status, kReadyErr) << c.fault;
        EXPECT_EQ(r.error, kErrorAbrt) << c.fault;
    }
}

TEST_F(VendorTest, ReadBackCorruptionChangesOneByteOfTheSecondSector) {
    sim::DriveConfig drive = Zorvale("ZORVALE KWN4128EG");
    drive.faults = {"log-readback-corrupt"};
    Boot(MachineWith({drive}));
    RunNonData(0, kGuard);
    const std::vector<uint8_t> record = Record(1024, 1);
    RunDataOut(0, Task{0xA0, 1, 0, 0, 0, 0xA0, kCmdVendorLogWrite}, record);
    Result r{};
    std::vector<uint8_t> back = DataIn(Page(0xA0), 2, &r);
    ASSERT_EQ(back.size(), 1024u);
    int differing = 0;
    // Each comparison adds 0 or 1, giving the number of differing bytes. Together with the check
    // on byte 1023, a total of 1 pins the change to the last byte of the second sector.
    for (size_t i = 0; i < 1024; ++i) differing += back[i] != record[i];
    EXPECT_EQ(differing, 1);
    EXPECT_NE(back[1023], record[1023]);
}

TEST_F(VendorTest, HardwareErrorAtAnLbaReportsSenseKey4) {
    sim::DriveConfig drive = Zorvale("ZORVALE KWN4128EG");
    drive.faults = {"hardware-error"};
    drive.faultLbas = {{"hardware-error", 7000}};
    Boot(MachineWith({drive}));
    // A sector count of 0 means 256 sectors. This verify ends at 6255, short of the faulty LBA
    // 7000, while the next one covers 6900 to 7155 and hits it.
    EXPECT_EQ(RunNonData(0, LbaTask(kCmdReadVerify, 6000, 0)).status, kReady);
    Result r = RunNonData(0, LbaTask(kCmdReadVerify, 6900, 0));
    EXPECT_EQ(r.status, kReadyErr);
    EXPECT_EQ(r.error, kErrorIdnf);
    std::vector<uint8_t> sense = SenseSector();
    // Family 2517 keeps the sense key in byte 4 and the ASC in byte 5.
    EXPECT_EQ(sense[4], 0x04);
    EXPECT_EQ(sense[5], 0x15);
}

TEST_F(VendorTest, TimedOutCommandOutlastsAHostLimitThenAnswersSense) {
    sim::DriveConfig drive = Zorvale("ZORVALE KWN4128EG");
    drive.faults = {"command-timeout", "hardware-error"};
    // Both faults sit at LBA 500, inside the range 400 to 599 verified below: the first keeps the
    // drive busy, the second supplies the error it ends with.
    drive.faultLbas = {{"command-timeout", 500}, {"hardware-error", 500}};
    Boot(MachineWith({drive}));
    // Issued without RunNonData, which would wait for the end and hide the busy period this test
    // measures.
    Issue(0, LbaTask(kCmdReadVerify, 400, 200));
    // The limit is measured on the simulated machine's clock, not in real time.
    const uint64_t start = machine->GetClock().Now();
    while (machine->GetClock().Now() - start < 60 * sim::kNsPerSecond) {
        ASSERT_TRUE(AltStatus(0) & kStatusBsy) << "busy for longer than a 60 s limit";
    }
    ASSERT_TRUE(WaitNotBusy(0));
    EXPECT_EQ(In(0, kRegStatus), kReadyErr);
    EXPECT_EQ(SenseSector()[4], 0x04) << "the hardware sense of the timed-out command";
    // LBA 0 to 199 stays clear of 500, so the same drive completes this verify normally.
    EXPECT_EQ(RunNonData(0, LbaTask(kCmdReadVerify, 0, 200)).status, kReady) << "other LBAs unaffected";
}

}  // namespace
