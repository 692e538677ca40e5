// Drive services against simulated drives: the same operations the tests
// and the discovery use, over the register protocol of the simulated PC.
#include <cstring>
#include <memory>
#include <string>

#include "app/talq.h"
#include "sim/load/demo_machine.h"
#include "support/bench.h"

namespace {

// Checks the application's drive services by comparing the fields they leave on the application
// object with what each simulated drive was configured to report. A test describes a machine,
// boots it and calls the services by drive position. Results such as the model, family code and
// SMART tables are single fields of app, not kept per drive, so they are checked before the next
// position is served. Protocol violations are checked last, once the commands of the test have
// run.
class SimDrive : public test::Bench {
protected:
    static sim::DriveConfig Drive(int position, const std::string& model, uint32_t sectors) {
        sim::DriveConfig d;
        d.position = position;
        d.model = model;
        d.serial = "SIM" + std::to_string(position);
        d.firmware = "FW1";
        d.sectors = sectors;
        return d;
    }
};

// ATA identify texts have a fixed width and are filled with spaces, so an expected text must be
// widened before comparing. The 12 characters of "ZV80A1234567" get 8 spaces to fill the 20 of a
// serial number.
std::string Padded(const std::string& text, size_t length) {
    std::string padded = text;
    padded.resize(length, ' ');
    return padded;
}

TEST_F(SimDrive, DiscoveryPassOverTheDemoMachine) {
    Boot(sim::DemoMachine());
    app->timeoutSeconds = 2;
    struct Expect {
        bool present;
        uint8_t notSupported;
        const char* model;
    } expected[4] = {{true, 0, "ZORVALE KRL6080AVEG"},
                     {true, 1, "ZORVALE KXA2040EG"},
                     {true, 1, "TORVIK TD120A"},
                     {false, 0, nullptr}};
    for (int p = 0; p < 4; ++p) {
        const bool reset = app->ResetDevice(p);
        // A failed reset skips identification, so an empty position counts as absent whichever of
        // the two steps fails.
        const bool present = reset && app->IdentifyAndParse(p);
        ASSERT_EQ(present, expected[p].present) << "position " << p;
        // The expected model is null here, and a std::string cannot be built from a null pointer.
        if (!present) continue;
        EXPECT_EQ(std::string(app->model), Padded(expected[p].model, 40)) << "position " << p;
        EXPECT_EQ(app->notSupported, expected[p].notSupported) << "position " << p;
        if (p == 0) {
            EXPECT_EQ(app->familyCode, 3160);
            EXPECT_EQ(app->totalSectors, 156301488u);
            EXPECT_EQ(std::string(app->serial), Padded("ZV80A1234567", 20));
            EXPECT_EQ(std::string(app->firmware), Padded("KR6.20A", 8));
        }
    }
    EXPECT_EQ(app->abortRequested, 0);
    ExpectNoProtocolViolations();
}

TEST_F(SimDrive, VariantByteOfTheDriveDecidesBetween2517And2518) {
    sim::MachineConfig config;
    config.drives.push_back(Drive(0, "ZORVALE KWN4080EG", 1000000));
    config.drives.push_back(Drive(1, "ZORVALE KWN4080EG", 1000000));
    config.drives.push_back(Drive(2, "ZORVALE KWQ4160EG", 1000000));
    // Positions 0 and 1 carry the same model text, so only this byte can separate 2517 from 2518.
    // The value 41h at position 2 yields no family: code 0 and not supported.
    config.drives[0].variantByte = 0x25;
    config.drives[1].variantByte = 0x3A;
    config.drives[2].variantByte = 0x41;
    Boot(config);
    const FamilyCode family[3] = {2517, 2518, 0};
    const uint8_t notSupported[3] = {0, 0, 1};
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(app->IdentifyAndParse(p)) << p;
        EXPECT_EQ(app->variantByte, config.drives[p].variantByte) << p;
        EXPECT_EQ(app->familyCode, family[p]) << p;
        EXPECT_EQ(app->notSupported, notSupported[p]) << p;
    }
    ExpectNoProtocolViolations();
}

TEST_F(SimDrive, SmartTablesOfASimulatedDrive) {
    sim::MachineConfig config;
    config.drives.push_back(Drive(1, "ZORVALE KRS6761EW", 2000000));
    config.drives[0].smart.attributes = {{0x01, 0x000B, 0x64, 0x5A}, {0x03, 0x0007, 0x60, 0x5F},
                                         {0x05, 0x0033, 0x64, 0x24}};
    config.drives[0].smart.thresholds = {{0x01, 0x33}, {0x03, 0x15}, {0x05, 0x24}};
    Boot(config);
    ASSERT_EQ(app->ReadSmartTables(1), CSmart::kSmartOk);
    EXPECT_EQ(app->attributeTable[0].id, 0x01);
    EXPECT_EQ(app->attributeTable[0].flagsLow, 0x0B);
    EXPECT_EQ(app->attributeTable[0].current, 0x64);
    EXPECT_EQ(app->attributeTable[0].worst, 0x5A);
    EXPECT_EQ(app->thresholdTable[2].threshold, 0x24);
    // Entries 0 and 1 pass because their worst values 5Ah and 5Fh lie above the thresholds 33h and
    // 15h. Entry 2 has worst 24h equal to threshold 24h, which already counts as failing.
    EXPECT_EQ(app->FirstFailingAttribute(), 2);

    ASSERT_TRUE(app->SmartCommand(1, CAta::NonData, 0xDA));
    // This verdict is the drive's own, set by thresholdExceeded in its configuration and not
    // derived from the tables, so it stays false although entry 2 fails the host's rule.
    EXPECT_FALSE(app->SmartThresholdExceeded());
    ExpectNoProtocolViolations();
}

TEST_F(SimDrive, SmartOnADriveWithoutItOrOverItsThreshold) {
    sim::MachineConfig config;
    config.drives.push_back(Drive(0, "ZORVALE KRL6080AVEG", 2000000));
    config.drives.push_back(Drive(2, "ZORVALE KRL6080AVEG", 2000000));
    config.drives[0].smart.supported = false;
    config.drives[1].smart.thresholdExceeded = true;
    Boot(config);
    // The read enables SMART first, so a drive without it aborts that step and no table is read.
    EXPECT_EQ(app->ReadSmartTables(0), CSmart::kSmartEnableFailed);
    EXPECT_EQ(app->errorKind, CAta::KindDeviceError);
    EXPECT_STREQ(app->errorText, "Aborted Command");

    ASSERT_TRUE(app->SmartCommand(2, CAta::NonData, 0xD8));
    ASSERT_TRUE(app->SmartCommand(2, CAta::NonData, 0xDA));
    EXPECT_TRUE(app->SmartThresholdExceeded());
    ExpectNoProtocolViolations();
}

// The host's order at exit: the run ends, the machine is taken away, and
// only then is the static application object destroyed.
TEST_F(SimDrive, ApplicationDestroyedAfterItsMachineLeavesItAlone) {
    sim::MachineConfig config;
    config.drives.push_back(Drive(0, "ZORVALE KRL6080AVEG", 2000000));
    Boot(config);
    ASSERT_EQ(app->ReadSmartTables(0), CSmart::kSmartOk);
    app->FreeBuffers();
    // The buffers go back while the machine is still there to take them; from here on the
    // destructor has to manage without one.
    platform::Install(nullptr);
    app.reset();
    EXPECT_FALSE(platform::Installed());
}

}  // namespace
