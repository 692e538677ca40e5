// Vendor services against simulated drives whose firmware personality is
// their own: classification of real failures, error lists, and result
// records read back from the drive's log area.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/talq.h"
#include "drive/log_record.h"
#include "support/bench.h"
#include "support/ata_wire.h"

namespace {

// Provokes failures on simulated drives and checks how the application classifies them, reads the
// drive's error lists and saves result records to its log area. Start boots the machine and marks
// the positions as empty, then Identify sets the family code and fills the tested drive's record.
// A failed ReadVerify leaves the state that ClassifyDeviceError judges and logs, so the two calls
// belong together in that order. SaveResultLog builds its record in writeBuffer, which the tests
// compare with the bytes the drive stored.
class SimVendor : public test::Bench {
protected:
    // Every position starts as the discovery leaves one without a drive
    // (the zeroed records would list all four in a saved record's drive
    // map); Identify marks the tested one.
    void Start(const sim::MachineConfig& config) {
        Boot(config);
        for (int p = 0; p < kDrivePositions; ++p) records[p].driveClass = kClassNoDrive;
    }
    static sim::DriveConfig Drive(int position, const std::string& model, uint8_t variant = 0) {
        sim::DriveConfig d;
        d.position = position;
        d.model = model;
        d.serial = "ZV0000000000SIM" + std::to_string(position);
        d.firmware = "SIMFW1";
        // Bad sectors must lie below this capacity to be reachable; the highest one used,
        // 0123456h, is sector 1193046.
        d.sectors = 4000000;
        d.variantByte = variant;
        return d;
    }
    // Identifies the drive as the application does before a test, and
    // copies its texts into the record as the discovery does.
    void Identify(int position) {
        ASSERT_TRUE(app->IdentifyAndParse(position));
        ASSERT_EQ(app->notSupported, 0);
        std::memcpy(records[position].model, app->model, sizeof(app->model));
        std::memcpy(records[position].serial, app->serial, sizeof(app->serial));
        std::memcpy(records[position].firmware, app->firmware, sizeof(app->firmware));
        // Undoes the empty mark set by Start, so that the saved record's drive map lists this
        // position as present and tested.
        records[position].driveClass = 0;
        records[position].tested = 1;
    }
    bool ReadVerify(int position, uint32_t lba, uint8_t count) {
        // Odd positions are the second device on their channel and set bit 10h; the low four bits
        // carry LBA bits 24 to 27. The LBA must therefore stay below 2^28, or it would spill into
        // the selection bits. Position 3 with LBA 0123400h gives F0h.
        const uint8_t device = static_cast<uint8_t>(0xE0 | (position % 2 ? 0x10 : 0) | (lba >> 24));
        app->LoadTaskFile(0x00, count, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
                          static_cast<uint8_t>(lba >> 16), device, wire::kOpReadVerify);
        // Two positions share a channel: 0 and 1 are on channel 0, 2 and 3 on channel 1.
        return app->IssueCommand(static_cast<uint8_t>(position / 2), CAta::NonData);
    }
    // Reads the simulated drive's own storage directly, so a check does not depend on the host's
    // read path.
    sim::VendorLogArea& LogArea(int position) {
        return machine->DriveAt(position)->Store().Vendor().log;
    }
    uint32_t LoggedLba(int position, int entry) const {
        const uint8_t* r = records[position].regLog[entry];
        // Bytes 3 to 5 hold the LBA from low to high, and the mask drops the device selection bits
        // from byte 6. Bytes 56h, 34h, 12h with a low nibble of 0 give 0123456h.
        return static_cast<uint32_t>(r[3] | (r[4] << 8) | (r[5] << 16) | ((r[6] & 0x0F) << 24));
    }
};

// The family is what identification must derive from the model and the variant byte. The variant
// matters for KWN4080EG, where 25h selects 2517.
struct FamilyDrive {
    const char* model;
    uint8_t variant;
    FamilyCode family;
};

// One drive of each sense layout, and of both entry strides and triples.
const FamilyDrive kFamilyDrives[] = {
    {"ZORVALE KRS6857EG", 0, 3150},
    {"ZORVALE K738AGEB", 0, 3095},
    {"ZORVALE KWN4080EG", 0x25, 2517},
    {"ZORVALE KRL6080AVEG", 0, 3160},
    {"ZORVALE KRS6761EW", 0, 3155},
};

TEST_F(SimVendor, BadSectorIsLoggedWithTheLbaTheDriveReports) {
    for (const FamilyDrive& f : kFamilyDrives) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(3, f.model, f.variant));
        config.drives[0].badSectors = {0x0123456};
        Start(config);
        Identify(3);
        ASSERT_EQ(app->familyCode, f.family);
        records[3].currentStep = 3;
        // A count of 0 means 256 sectors in ATA, so the command covers 0123400h to 01234FFh. The
        // bad sector lies inside that range and not at its start, which shows that the logged LBA
        // comes from the drive and not from the command.
        ASSERT_FALSE(ReadVerify(3, 0x0123400, 0)) << f.family;
        EXPECT_TRUE(app->ClassifyDeviceError(3)) << f.family;
        EXPECT_EQ(records[3].logCount, 1) << f.family;
        EXPECT_EQ(records[3].badBlockCount, 1) << f.family;
        EXPECT_EQ(LoggedLba(3, 0), 0x0123456u) << f.family;
        EXPECT_EQ(records[3].cmdLog[0][7], wire::kOpReadVerify) << f.family;
        EXPECT_EQ(records[3].regLog[0][0], 3) << f.family;
        ExpectNoProtocolViolations();
    }
}

TEST_F(SimVendor, FailuresThatAreNotBadBlocks) {
    struct Case {
        const char* fault;
        uint8_t errorClass;
    } cases[] = {{"hardware-error", 3}, {"command-timeout", 2}, {"sense-aborted", 6}};
    for (const Case& c : cases) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(0, "ZORVALE KWN4080EG", 0x25));
        config.drives[0].faults = {c.fault};
        config.drives[0].badSectors = {1000};
        // The first two faults are tied to LBA 1000, inside the verified range 990 to 1009;
        // sense-aborted is given no LBA. The bad sector at 1000 is present in all three cases, yet
        // none may be logged as a bad block.
        if (std::string(c.fault) != "sense-aborted") config.drives[0].faultLbas[c.fault] = 1000;
        Start(config);
        Identify(0);
        ASSERT_FALSE(ReadVerify(0, 990, 20)) << c.fault;
        EXPECT_FALSE(app->ClassifyDeviceError(0)) << c.fault;
        EXPECT_EQ(app->errorClass, c.errorClass) << c.fault;
        EXPECT_EQ(records[0].logCount, 0) << c.fault;
    }
}

TEST_F(SimVendor, TenthBadBlockEndsTheTest) {
    sim::MachineConfig config;
    config.drives.push_back(Drive(0, "ZORVALE KRL6080AVEG"));
    // Eleven bad sectors from 5000 to 6000: ten fill the log and the last one is left for the
    // later test.
    for (uint32_t i = 0; i < 11; ++i) config.drives[0].badSectors.push_back(5000 + 100 * i);
    Start(config);
    Identify(0);
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(ReadVerify(0, 5000 + 100 * i, 1));
        // The first nine blocks let the test go on. The tenth returns false but is still stored,
        // as the log count of 10 below shows.
        EXPECT_EQ(app->ClassifyDeviceError(0), i < 9) << "block " << i;
    }
    EXPECT_EQ(app->errorClass, 4);
    EXPECT_EQ(records[0].logCount, 10);
    // A later test of the same drive finds the log full and stores nothing.
    records[0].badBlockCount = 0;
    ASSERT_FALSE(ReadVerify(0, 6000, 1));
    EXPECT_FALSE(app->ClassifyDeviceError(0));
    EXPECT_EQ(records[0].logCount, 10);
    EXPECT_EQ(records[0].badBlockCount, 0);
    // Entry 9 still holds the tenth block, 5000 + 100 * 9 = 5900, so the refused block 6000 has
    // not overwritten it.
    EXPECT_EQ(LoggedLba(0, 9), 5900u);
}

TEST_F(SimVendor, ErrorListsOfEachLayout) {
    for (const FamilyDrive& f : kFamilyDrives) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(2, f.model, f.variant));
        // The two lists differ in length and content, so an answer taken from the wrong selector
        // would show.
        config.drives[0].errorLists.list31 = {{0x04, 0x03, 0x80}, {0x03, 0x11, 0x00},
                                                 {0x04, 0x15, 0x01}};
        config.drives[0].errorLists.list32 = {{0x04, 0xC4, 0x01}};
        Start(config);
        Identify(2);
        ASSERT_EQ(app->ReadErrorList(2, app->familyCode, 0x31, app->errorList), 0) << f.family;
        EXPECT_EQ(app->errorListCount, 3) << f.family;
        EXPECT_EQ(app->errorList[2][0], 0x04) << f.family;
        EXPECT_EQ(app->errorList[2][1], 0x15) << f.family;
        EXPECT_EQ(app->errorList[2][2], 0x01) << f.family;
        // This read reuses the same errorList, so the entries of list 31h have to be checked
        // before it. The count for 32h arrives in pageListCount, not in errorListCount.
        ASSERT_EQ(app->ReadErrorList(2, app->familyCode, 0x32, app->errorList), 0) << f.family;
        EXPECT_EQ(app->pageListCount, 1) << f.family;
        EXPECT_EQ(app->errorList[0][1], 0xC4) << f.family;
        ExpectNoProtocolViolations();
    }
}

// The drive holds more entries than its eight-sector page carries.
TEST_F(SimVendor, LongErrorListIsCutToTheEntriesRead) {
    struct Case {
        const char* model;
        int held;
        uint8_t unpacked;
    } cases[] = {{"ZORVALE KRS6761EW", 40, 15}, {"ZORVALE KRL6080AVEG", 40, 30}};
    for (const Case& c : cases) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(0, c.model));
        for (int i = 0; i < c.held; ++i) {
            // The second byte repeats the entry's index, so the last unpacked entry also proves
            // that none was skipped or moved: entry 14 must hold 14, and entry 29 must hold 29.
            config.drives[0].errorLists.list31.push_back({0x01, static_cast<uint8_t>(i), 0x00});
        }
        Start(config);
        Identify(0);
        ASSERT_EQ(app->ReadErrorList(0, app->familyCode, 0x31, app->errorList), 0);
        EXPECT_EQ(app->errorListCount, c.unpacked) << c.model;
        EXPECT_EQ(app->errorList[c.unpacked - 1][1], c.unpacked - 1) << c.model;
    }
}

TEST_F(SimVendor, ErrorListRefusals) {
    struct Case {
        const char* fault;
        uint8_t selector;
        // A refused guard gives 30. Once the guard is accepted, an aborted list read gives a code
        // that depends on the selector: 36 for 31h and 37 for 32h.
        uint8_t code;
    } cases[] = {{"guard-refused", 0x31, 30}, {"error-list-aborted", 0x31, 36},
                 {"error-list-aborted", 0x32, 37}};
    for (const Case& c : cases) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(0, "ZORVALE KRL6080AVEG"));
        config.drives[0].faults = {c.fault};
        Start(config);
        Identify(0);
        EXPECT_EQ(app->ReadErrorList(0, app->familyCode, c.selector, app->errorList), c.code)
            << c.fault;
    }
}

// A drive whose guard bytes differ from ours refuses the guard.
TEST_F(SimVendor, DriveExpectingOtherGuardBytesRefusesTheList) {
    sim::MachineConfig config;
    config.drives.push_back(Drive(0, "ZORVALE KRL6080AVEG"));
    // Replaces the bytes the simulated drive expects while the host keeps sending its own, so the
    // outcome is the same code 30 as for the guard-refused fault.
    config.drives[0].guard = {0x5A, 0xA5, 0xC3, 0x3C, 0x97};
    Start(config);
    Identify(0);
    EXPECT_EQ(app->ReadErrorList(0, app->familyCode, 0x31, app->errorList), 30);
}

class SimRecord : public SimVendor {
protected:
    void FillRecordTimes(int p) {
        DriveRecord& r = records[p];
        // The two bytes of the code differ, so the tests can tell in which order a record stores
        // them.
        r.errorCode = 0xA198;
        r.codeModelChar = 'L';
        r.codeSerialDigit = '3';
        const uint8_t quick[3] = {0, 59, 50}, comp[3] = {1, 0, 15};
        std::memcpy(r.quickElapsed, quick, 3);
        std::memcpy(r.compElapsed, comp, 3);
    }
};

TEST_F(SimRecord, CompactRecordLandsInTheDrivesLogSector) {
    const FamilyDrive drives[] = {{"ZORVALE KRS6857EG", 0, 3150},
                                  {"ZORVALE KRQ6120AEG", 0, 3105},
                                  {"ZORVALE K738AGEB", 0, 3095},
                                  {"ZORVALE KRV6120AEW", 0, 3135},
                                  {"ZORVALE KRV6120AEG", 0, 3135},
                                  {"ZORVALE KRY6120AEW", 0, 3125},
                                  {"ZORVALE KWD4080AEG", 0, 2514}};
    for (const FamilyDrive& f : drives) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(1, f.model));
        config.drives[0].badSectors = {777};
        Start(config);
        Identify(1);
        ASSERT_EQ(app->familyCode, f.family) << f.model;
        // The range 700 to 799 contains the bad sector 777, so the record to be saved carries one
        // logged block.
        ASSERT_FALSE(ReadVerify(1, 700, 100));
        ASSERT_TRUE(app->ClassifyDeviceError(1));
        FillRecordTimes(1);
        ASSERT_TRUE(app->SaveResultLog(1)) << f.model << ": " << app->errorText;

        const auto& sector = LogArea(1).Compact();
        // writeBuffer still holds the record after the save, so equality over the whole sector
        // shows that it reached the drive unchanged.
        EXPECT_EQ(0, std::memcmp(sector.data(), app->writeBuffer, 512)) << f.model;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector.data()), 4), "TALQ");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector.data()) + 6, 40),
                  std::string(app->model)) << f.model;
        EXPECT_EQ(sector[74], 1);
        // The error code A198h is stored high byte first, while the LBA registers further down run
        // from low to high.
        EXPECT_EQ(sector[77], 0xA1);
        EXPECT_EQ(sector[78], 0x98);
        EXPECT_EQ(sector[101], 2);
        EXPECT_EQ(sector[103], 5);
        EXPECT_EQ(sector[111], 1);
        // The logged block's LBA 777 = 309h in the slot's result registers.
        EXPECT_EQ(sector[112 + 11], 0x09);
        EXPECT_EQ(sector[112 + 12], 0x03);
        EXPECT_EQ(sector[511], 0xFF);
        ExpectNoProtocolViolations();
    }
}

TEST_F(SimRecord, ExtendedRecordIsKeptInTheLogAreaFile) {
    const std::string path = ::testing::TempDir() + "talq_drive_log_area.bin";
    // Removes a file left by an earlier run, whose content could otherwise pass for this one's. A
    // failing ASSERT returns before the removal at the end, so a leftover is possible.
    std::remove(path.c_str());
    sim::MachineConfig config;
    config.drives.push_back(Drive(0, "ZORVALE KWQ4160EG", 0x31));
    config.drives[0].logArea = path;
    Start(config);
    Identify(0);
    ASSERT_EQ(app->familyCode, 2518);
    FillRecordTimes(0);
    ASSERT_TRUE(app->SaveResultLog(0)) << app->errorText;

    // Reads the file while the simulated drive still exists, so the record must be on disk by the
    // time SaveResultLog returns.
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
    // Has to stop the test when the file is short, because the checks below index up to byte 1023.
    ASSERT_GE(stored.size(), 1024u);
    EXPECT_EQ(0, std::memcmp(stored.data(), app->writeBuffer, 1024));
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 12), "QLTALQ    \x06\x14");
    EXPECT_EQ(stored[83], 0xA1);
    EXPECT_EQ(stored[84], 0x98);
    EXPECT_EQ(stored[81], 0xA0);  // drive map: only position 0, tested
    // Positions 1 to 3 add nothing to the map because Start marked them as having no drive.
    EXPECT_EQ(stored[82], 0x00);
    for (size_t i = 512; i < 1024; ++i) ASSERT_EQ(stored[i], 0x00) << i;
    ExpectNoProtocolViolations();
    std::remove(path.c_str());
}

TEST_F(SimRecord, RefusedWritesAndCorruptReadBack) {
    struct Case {
        const char* model;
        uint8_t variant;
        const char* fault;
        bool saved;
    } cases[] = {{"ZORVALE KWN4080EG", 0x25, "log-write-refused", false},
                 {"ZORVALE KWN4080EG", 0x25, "log-readback-corrupt", false},
                 {"ZORVALE KWN4080EG", 0x25, "guard-refused", false},
                 {"ZORVALE KRS6857EG", 0, "log-write-refused", false},
                 {"ZORVALE KRS6857EG", 0, "sense-aborted", false},
                 // The compact read-back is not compared.
                 {"ZORVALE KRS6857EG", 0, "log-readback-corrupt", true}};
    // The extended record of KWN4080EG is read back and compared, so a corrupt read-back fails its
    // save, while the same fault goes unnoticed for the compact record of KRS6857EG.
    for (const Case& c : cases) {
        sim::MachineConfig config;
        config.drives.push_back(Drive(0, c.model, c.variant));
        config.drives[0].faults = {c.fault};
        Start(config);
        Identify(0);
        EXPECT_EQ(app->SaveResultLog(0), c.saved) << c.model << " " << c.fault;
        // Checked after refused and successful saves alike: the mode must be off again on each way
        // out, or it would carry over into later commands.
        EXPECT_FALSE(app->explicitCountMode);
    }
}

}  // namespace
