// Data phases against scripted ports where the exact words on the data port
// matter: long transfers, and phases whose length or block size is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "scripted_ports.h"
#include "support/ata_wire.h"

namespace {

using namespace ata;

constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;

class AtaPioScriptedTest : public ::testing::Test {
protected:
    void Fresh() {
        ports.reset();
        ports = std::make_unique<test::ScriptedPorts>();
    }
    // Never busy; the status offers DRQ (or not) on every reading.
    void Device(bool drq) {
        ports->Answer(ControlPort(0), {kReady});
        ports->Answer(CommandPort(0, kRegStatusCommand),
                      {static_cast<uint8_t>(drq ? kReady | kStatusDrq : kReady)});
    }

    std::unique_ptr<test::ScriptedPorts> ports = std::make_unique<test::ScriptedPorts>();
    CAta ata;
};

// The ECC bytes follow the first sector, each in the low half of a word;
// past the end of the read buffer they start again at offset 0.
TEST_F(AtaPioScriptedTest, ReadLongStoresTheFourEccBytesBehindTheSector) {
    struct Case {
        const char* name;
        uint32_t readSize;
        std::vector<uint32_t> eccOffsets;
    } const cases[] = {
        {"64 KB buffer", 65536, {512, 513, 514, 515}},
        {"514-byte buffer: offsets wrap", 514, {512, 513, 0, 1}},
    };
    const uint8_t ecc[] = {0xAB, 0xCD, 0xEF, 0x01};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        Fresh();
        ASSERT_TRUE(ata.AllocateBuffers(c.readSize, 512));
        Device(true);
        ports->AnswerWords({0x12AB, 0x34CD, 0x56EF, 0x7801, 0x9999});
        ata.LoadTaskFile(0, 1, 0, 0, 0, kDeviceLbaBase, wire::kOpReadLong);
        ASSERT_TRUE(ata.IssueCommand(0, CAta::DataIn));
        EXPECT_FALSE(ata.longTransfer);
        EXPECT_EQ(ports->Count("insd 1F0 x128"), 1u);
        EXPECT_EQ(ports->Count("inw 1F0"), 4u);
        std::vector<uint8_t> expected(c.readSize < 516 ? c.readSize : 516);
        for (uint32_t i = 0; i < 512 && i < expected.size(); ++i) {
            expected[i] = static_cast<uint8_t>(i + 1);  // the scripted sector
        }
        for (size_t i = 0; i < 4; ++i) {
            expected[c.eccOffsets[i]] = ecc[i];
        }
        EXPECT_EQ(std::vector<uint8_t>(ata.readBuffer, ata.readBuffer + expected.size()),
                  expected);
        EXPECT_TRUE(ports->GuardsIntact());
    }
}

TEST_F(AtaPioScriptedTest, WriteLongSendsTheEccBytesAsWordsWithAZeroHighByte) {
    ASSERT_TRUE(ata.AllocateBuffers(65536, 1024));
    for (uint32_t i = 0; i < 516; ++i) {
        ata.writeBuffer[i] = static_cast<uint8_t>(0x11 * (i - 511));
    }
    Device(true);
    ata.LoadTaskFile(0, 1, 0, 0, 0, kDeviceLbaBase, wire::kOpWriteLong);
    ASSERT_TRUE(ata.IssueCommand(0, CAta::DataOut));
    EXPECT_FALSE(ata.longTransfer);
    const auto& trace = ports->Trace();
    auto block = std::find(trace.begin(), trace.end(), "outsd 1F0 x128");
    ASSERT_NE(block, trace.end());
    std::vector<std::string> words(block + 1, block + 5);
    EXPECT_EQ(words, (std::vector<std::string>{"outw 1F0=0011", "outw 1F0=0022",
                                               "outw 1F0=0033", "outw 1F0=0044"}));
    EXPECT_EQ(ports->BytesOut(), std::vector<uint8_t>(ata.writeBuffer, ata.writeBuffer + 512));
}

// The phase length comes from explicitCount when its mode is on, whatever
// the sector count register says; without it the register decides, and a
// device still offering data after the last block is a data overrun.
TEST_F(AtaPioScriptedTest, PhaseLengthFollowsExplicitCountOverTheRegister) {
    struct Case {
        const char* name;
        uint8_t command;
        uint8_t sectorCount;
        bool explicitMode;
        uint16_t explicitCount;
        uint32_t deviceBlocks;
        bool expectOk;
        uint32_t expectBlocks;
    } const cases[] = {
        {"explicit 8 over a count of 1", wire::kOpReadPages, 1, true, 8, 8, true, 8},
        {"count 1, device offers 8", wire::kOpReadPages, 1, false, 0, 8, false, 1},
        {"explicit 1 over a count of 0", wire::kOpReadPages, 0, true, 1, 1, true, 1},
        {"count 3", wire::kOpReadSectors, 3, false, 0, 3, true, 3},
        {"IDENTIFY is one sector whatever the count", wire::kOpIdentify, 0, false, 0, 1, true, 1},
        {"SMART READ DATA with count DCh is one sector", wire::kOpSmart, 0xDC, false, 0, 1, true, 1},
        {"explicit 2 over SMART", wire::kOpSmart, 1, true, 2, 2, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        Fresh();
        ASSERT_TRUE(ata.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes));
        std::fill(ata.readBuffer, ata.readBuffer + CAta::kReadBufferBytes, 0xEE);
        ports->OfferDataBlocks(0, c.deviceBlocks);
        ata.explicitCountMode = c.explicitMode;
        ata.explicitCount = c.explicitCount;
        ata.LoadTaskFile(0, c.sectorCount, 0, 0x4F, 0xC2, kDeviceChsBase, c.command);
        EXPECT_EQ(ata.IssueCommand(0, CAta::DataIn), c.expectOk);
        EXPECT_EQ(ports->Count("insd 1F0 x128"), c.expectBlocks);
        EXPECT_EQ(ata.errorKind, c.expectOk ? CAta::KindNone : CAta::KindDataOverrun);
        // Bytes land from offset 0 in order; nothing behind the last block.
        const uint32_t moved = c.expectBlocks * kSectorBytes;
        EXPECT_EQ(ata.readBuffer[0], 1);
        EXPECT_EQ(ata.readBuffer[moved - 1], static_cast<uint8_t>(moved));
        EXPECT_EQ(ata.readBuffer[moved], 0xEE);
    }
}

// With checkRecoveredError on, the error register is read after every block
// and a corrected-data bit ends the phase.
TEST_F(AtaPioScriptedTest, RecoveredErrorCheckReadsTheErrorRegisterAfterEachBlock) {
    struct Case {
        const char* name;
        bool check;
        uint8_t errorValue;
        bool expectOk;
        uint32_t expectBlocks;
    } const cases[] = {
        {"check off: corrected data is not looked at", false, kErrorCorr, true, 2},
        {"check on, nothing corrected", true, 0x00, true, 2},
        {"check on, corrected data after the first block", true, kErrorCorr, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        Fresh();
        ASSERT_TRUE(ata.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes));
        ports->OfferDataBlocks(0, 2);
        ports->Answer(CommandPort(0, kRegErrorFeatures), {c.errorValue});
        ata.checkRecoveredError = c.check;
        ata.LoadTaskFile(0, 2, 0, 0, 0, kDeviceLbaBase, wire::kOpReadSectors);
        EXPECT_EQ(ata.IssueCommand(0, CAta::DataIn), c.expectOk);
        EXPECT_EQ(ports->Count("insd 1F0 x128"), c.expectBlocks);
        if (!c.expectOk) {
            EXPECT_EQ(ata.errorKind, CAta::KindRecoveredError);
            EXPECT_STREQ(ata.errorText, "Recovered Error");
        }
    }
}

// A write the device rejects only in the alternate status read after the
// block is a device error, not a success.
TEST_F(AtaPioScriptedTest, WriteFailsOnErrInTheAlternateStatusAfterTheBlock) {
    ASSERT_TRUE(ata.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes));
    // Alternate status: the BSY wait before the command, four reads after the
    // select and four after the command, BSY waits before and after the
    // block, then the check after the block.
    std::vector<uint8_t> alternate(11, kReady);
    alternate.push_back(kReady | kStatusErr);
    ports->Answer(ControlPort(0), alternate);
    ports->Answer(CommandPort(0, kRegStatusCommand),
                  {kReady, kReady | kStatusDrq, kReady | kStatusDrq, kReady});
    ports->Answer(CommandPort(0, kRegErrorFeatures), {kErrorIdnf});
    ata.LoadTaskFile(0, 2, 0, 0, 0, kDeviceLbaBase, wire::kOpWriteSectors);
    EXPECT_FALSE(ata.IssueCommand(0, CAta::DataOut));
    EXPECT_EQ(ata.errorKind, CAta::KindDeviceError);
    EXPECT_STREQ(ata.errorText, "ID Not Found");
    EXPECT_EQ(ports->Count("outsd 1F0 x128"), 1u);
    EXPECT_EQ(ata.remainingSectors, 2) << "a failed phase keeps its count";
}

// A phase of 0 sectors, or a block size of 0 left by a failed phase, must
// still end: the count never wraps below 0 and a block is at least a sector.
TEST_F(AtaPioScriptedTest, PhasesWithZeroLengthOrZeroBlockSizeEnd) {
    struct Case {
        const char* name;
        CAta::Protocol protocol;
        bool drq;
        uint16_t explicitCount;
        uint8_t multipleCount;
        bool expectOk;
        size_t expectBlocks;
    } const cases[] = {
        {"read of 0 sectors, no DRQ", CAta::DataIn, false, 0, 1, true, 0},
        {"write of 0 sectors, no DRQ", CAta::DataOut, false, 0, 1, true, 0},
        {"read of 0 sectors, device offers data", CAta::DataIn, true, 0, 1, false, 0},
        {"read of 2 sectors after block size 0", CAta::DataIn, true, 2, 0, true, 2},
        {"write of 2 sectors after block size 0", CAta::DataOut, true, 2, 0, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        Fresh();
        ASSERT_TRUE(ata.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes));
        // DRQ in the status while a block is due; the alternate status
        // drops it at the end, except where the device offers more.
        ports->Answer(ControlPort(0),
                      {static_cast<uint8_t>(c.expectOk ? kReady : kReady | kStatusDrq)});
        ports->Answer(CommandPort(0, kRegStatusCommand),
                      {static_cast<uint8_t>(c.drq ? kReady | kStatusDrq : kReady)});
        ata.multipleCount = c.multipleCount;
        ata.explicitCountMode = true;
        ata.explicitCount = c.explicitCount;
        ata.LoadTaskFile(0, 1, 0, 0, 0, kDeviceLbaBase,
                         c.protocol == CAta::DataIn ? wire::kOpReadSectors : wire::kOpWriteSectors);
        EXPECT_EQ(ata.IssueCommand(0, c.protocol), c.expectOk);
        EXPECT_EQ(ports->Count("insd 1F0 x128") + ports->Count("outsd 1F0 x128"),
                  c.expectBlocks);
        if (!c.expectOk) {
            EXPECT_EQ(ata.errorKind, CAta::KindDataOverrun);
        }
        EXPECT_EQ(ata.remainingSectors, 0);
    }
}

}  // namespace
