// Transfer buffers: allocation, release, comparison, and the guarantee that
// no data phase reaches outside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "scripted_ports.h"
#include "support/ata_wire.h"

namespace {

using namespace ata;

// Runs CAta against scripted ports to check how its two transfer buffers are obtained, compared
// and released, and that a data phase too long for its buffer is refused. ScriptedPorts stands in
// for both the memory supply and the device: it limits and counts memory blocks, answers register
// reads and records what is written. One CAta lives through a whole test while the ports may be
// replaced between rows, so buffers have to be freed before the ports that supplied them go away.
constexpr uint32_t kReadSize = CAta::kReadBufferBytes;
constexpr uint32_t kWriteSize = CAta::kWriteBufferBytes;
constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;

class AtaBuffersTest : public ::testing::Test {
protected:
    // The old backend is destroyed before the new one is built. A plain assignment would have both
    // alive for a moment.
    void Fresh() {
        ports.reset();
        ports = std::make_unique<test::ScriptedPorts>();
    }

    // Members are destroyed in reverse order, so ata goes first and its destructor can still
    // release buffers through this backend.
    std::unique_ptr<test::ScriptedPorts> ports = std::make_unique<test::ScriptedPorts>();
    CAta ata;
};

TEST_F(AtaBuffersTest, AllocationGivesZeroFilledBuffersOfTheAskedSizes) {
    ASSERT_TRUE(ata.AllocateBuffers(kReadSize, kWriteSize));
    EXPECT_TRUE(ata.buffersAllocated);
    EXPECT_EQ(ata.readBufferSize, kReadSize);
    EXPECT_EQ(ata.writeBufferSize, kWriteSize);
    EXPECT_EQ(std::count(ata.readBuffer, ata.readBuffer + kReadSize, 0), kReadSize);
    EXPECT_EQ(std::count(ata.writeBuffer, ata.writeBuffer + kWriteSize, 0), kWriteSize);

    ata.FreeBuffers();
    EXPECT_FALSE(ata.buffersAllocated);
    EXPECT_EQ(ata.readBuffer, nullptr);
    EXPECT_EQ(ata.writeBuffer, nullptr);
    EXPECT_EQ(ports->LiveBlocks(), 0u);
}

// With a budget one byte short of both sizes together, the read buffer is granted and the write
// buffer refused. AllocateBuffers must then give the first block back, or LiveBlocks would report
// 1.
TEST_F(AtaBuffersTest, FailedAllocationReturns0AndHoldsNothing) {
    struct Case {
        const char* name;
        size_t budget;
    } const cases[] = {
        {"read buffer refused", kReadSize - 1},
        {"write buffer refused", kReadSize + kWriteSize - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ports->SetMemoryBudget(c.budget);
        EXPECT_FALSE(ata.AllocateBuffers(kReadSize, kWriteSize));
        EXPECT_FALSE(ata.buffersAllocated);
        EXPECT_EQ(ports->LiveBlocks(), 0u);
    }
}

TEST_F(AtaBuffersTest, DestructorReleasesBuffersStillHeld) {
    {
        // The inner scope ends this object while the ports are still there to count what it
        // released.
        CAta scoped;
        ASSERT_TRUE(scoped.AllocateBuffers(kReadSize, kWriteSize));
        ASSERT_EQ(ports->LiveBlocks(), 2u);
    }
    EXPECT_EQ(ports->LiveBlocks(), 0u);
}

// CompareBuffers returns the number of differing positions, not a yes or no, and counts a position
// outside either buffer as different. From 2038, 20 positions run to 2058 in a 2048-byte write
// buffer: ten match and ten lie outside.
TEST_F(AtaBuffersTest, CompareBuffersCountsDifferingPositions) {
    ASSERT_TRUE(ata.AllocateBuffers(4096, 2048));
    // Byte i of each buffer holds 7 i mod 256: positions 256 apart match.
    for (uint32_t i = 0; i < 4096; ++i) {
        ata.readBuffer[i] = static_cast<uint8_t>(i * 7);
    }
    for (uint32_t i = 0; i < 2048; ++i) {
        ata.writeBuffer[i] = static_cast<uint8_t>(i * 7);
    }
    // Index 1124 lines up with write index 100, because 1024 is a multiple of 256. This is the
    // only byte that breaks the pattern.
    ata.readBuffer[1024 + 100] ^= 0x01;
    struct Case {
        const char* name;
        uint32_t readOffset, writeOffset, count, expected;
    } const cases[] = {
        {"512 bytes with one differing", 1024, 0, 512, 1},
        {"identical 512 bytes", 1024 + 200, 200, 512, 0},
        {"the single differing byte", 1024 + 100, 100, 1, 1},
        {"shifted by one: all differ", 1025, 0, 300, 300},
        {"count 0", 0, 0, 0, 0},
        // Positions outside a buffer cannot be equal.
        {"10 of 20 positions past the write buffer", 3062, 2038, 20, 10},
        {"4 of 10 positions past both buffers", 4090, 2042, 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ata.CompareBuffers(c.readOffset, c.writeOffset, c.count), c.expected);
    }
    EXPECT_TRUE(ports->GuardsIntact());
}

// A data phase that would pass the end of its buffer is refused before
// anything is sent, whatever the registers or explicitCount ask for.
struct FitCase {
    const char* name;
    bool allocate;
    CAta::Protocol protocol;
    uint8_t command;
    uint8_t sectorCount;
    bool explicitMode;
    // Replaces sectorCount when explicitMode is set: 129 sectors are 66048 bytes, 512 more than
    // the read buffer holds, although the register says 1.
    uint16_t explicitCount;
    bool expectSent;
};

// A sector is 512 bytes and a count of 0 means 256 of them, or 131072 bytes. An exact fit is
// accepted: 128 sectors are 65536 bytes and 64 are 32768.
TEST_F(AtaBuffersTest, DataPhaseNeverPassesTheEndOfItsBuffer) {
    const FitCase cases[] = {
        {"read of 256 sectors (count 0) into 64 KB", true, CAta::DataIn, wire::kOpReadSectors, 0,
         false, 0, false},
        {"read of 129 sectors", true, CAta::DataIn, wire::kOpReadSectors, 129, false, 0, false},
        {"read of 128 sectors fills the buffer", true, CAta::DataIn, wire::kOpReadSectors, 128, false,
         0, true},
        {"explicit 129 over a count of 1", true, CAta::DataIn, wire::kOpReadPages, 1, true, 129,
         false},
        {"write of 65 sectors from 32 KB", true, CAta::DataOut, wire::kOpWriteSectors, 65, false, 0,
         false},
        {"write of 64 sectors empties the buffer", true, CAta::DataOut, wire::kOpWriteSectors, 64,
         false, 0, true},
        {"read without buffers", false, CAta::DataIn, wire::kOpReadSectors, 1, false, 0, false},
        {"write without buffers", false, CAta::DataOut, wire::kOpWriteSectors, 1, false, 0, false},
        {"non-data needs no buffers", false, CAta::NonData, wire::kOpReadSectors, 1, false, 0, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before Fresh, so that the blocks return to the backend that supplied them. It
        // also leaves the rows without allocation with no buffers.
        ata.FreeBuffers();
        Fresh();
        if (c.allocate) {
            ASSERT_TRUE(ata.AllocateBuffers(kReadSize, kWriteSize));
        }
        // A willing device: ready, DRQ on every pass, never busy.
        ports->Answer(ControlPort(0), {kReady});
        ports->Answer(CommandPort(0, kRegStatusCommand), {kReady | kStatusDrq});
        ata.LoadTaskFile(0, c.sectorCount, 0, 0, 0, kDeviceLbaBase, c.command);
        // Set on every row because ata keeps its state: the explicit count of 129 would otherwise
        // carry over into the next rows.
        ata.explicitCountMode = c.explicitMode;
        ata.explicitCount = c.explicitCount;
        bool ok = ata.IssueCommand(0, c.protocol);
        EXPECT_EQ(ok, c.expectSent);
        // No byte written at all means the refusal comes even before the device is selected.
        EXPECT_EQ(ports->ByteWrites().empty(), !c.expectSent);
        if (!c.expectSent) {
            EXPECT_EQ(ata.errorKind, CAta::KindDataOverrun);
            EXPECT_STREQ(ata.errorText, "Data Overrun");
        }
        EXPECT_TRUE(ports->GuardsIntact());
    }
}

// Calls the phases without IssueCommand, so its check cannot help. Three sectors need 1536 bytes
// of a 1024-byte read buffer, and two need 1024 of a 512-byte write buffer.
TEST_F(AtaBuffersTest, PhaseCalledDirectlyChecksItsLengthToo) {
    ASSERT_TRUE(ata.AllocateBuffers(1024, 512));
    ports->Answer(ControlPort(0), {kReady});
    ports->Answer(CommandPort(0, kRegStatusCommand), {kReady | kStatusDrq});
    ata.LoadTaskFile(0, 3, 0, 0, 0, kDeviceLbaBase, wire::kOpReadSectors);
    EXPECT_FALSE(ata.PioDataIn(0));
    ata.TaskFile.sectorCount = 2;
    EXPECT_FALSE(ata.PioDataOut(0));
    EXPECT_EQ(ata.errorKind, CAta::KindDataOverrun);
    // One sector moves as 128 doublewords of 4 bytes, so zero such transfers in either direction
    // means no data moved.
    EXPECT_EQ(ports->Count("insd 1F0 x128") + ports->Count("outsd 1F0 x128"), 0u);
    EXPECT_TRUE(ports->GuardsIntact());
}

}  // namespace
