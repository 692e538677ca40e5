// The one decoder and encoder of the command block's 28-bit LBA, which the
// simulated drive, the command trace, the pass-through's write guard, the
// check kernel and the result record all use.
#include <gtest/gtest.h>

#include "platform/task_file.h"

namespace {

struct LbaCase {
    uint8_t device, high, mid, low;
    uint32_t lba;
};

// Only bits 3-0 of the device register are address bits: LBA mode (6),
// the device select bit (4) and the obsolete bits (7, 5) are not.
const LbaCase kLbaCases[] = {
    {0xE0, 0x00, 0x00, 0x00, 0x0000000}, {0xE0, 0x00, 0x00, 0x01, 0x0000001},
    {0xE0, 0x00, 0x01, 0x00, 0x0000100}, {0xE0, 0x01, 0x00, 0x00, 0x0010000},
    {0xE1, 0x00, 0x00, 0x00, 0x1000000}, {0xEF, 0xFF, 0xFF, 0xFF, 0xFFFFFFF},
    {0xF2, 0x34, 0x56, 0x78, 0x2345678}, {0x0A, 0xAB, 0xCD, 0xEF, 0xAABCDEF},
    {0x40, 0x12, 0x34, 0x56, 0x0123456}, {0xB5, 0x00, 0x00, 0x00, 0x5000000},
};

TEST(TaskFile, DecodesTheAddressRegistersAsA28BitLba) {
    for (const LbaCase& c : kLbaCases) {
        const platform::TaskFile written = {0, 1, c.low, c.mid, c.high, c.device, 0x40};
        const platform::ResultRegisters returned = {0, 1, c.low, c.mid, c.high, c.device, 0x50};
        EXPECT_EQ(written.Lba28(), c.lba) << std::hex << "device " << int{c.device};
        EXPECT_EQ(returned.Lba28(), c.lba) << std::hex << "device " << int{c.device};
    }
}

TEST(TaskFile, EncodingKeepsTheDeviceRegistersUpperBits) {
    for (const LbaCase& c : kLbaCases) {
        platform::TaskFile written;
        written.device = static_cast<uint8_t>(c.device & 0xF0);
        written.SetLba28(c.lba);
        EXPECT_EQ(written.device, c.device) << std::hex << c.lba;
        EXPECT_EQ(written.lbaHigh, c.high) << std::hex << c.lba;
        EXPECT_EQ(written.lbaMid, c.mid) << std::hex << c.lba;
        EXPECT_EQ(written.lbaLow, c.low) << std::hex << c.lba;
    }
    // Bits above 27 have no register.
    platform::ResultRegisters returned;
    returned.device = 0xE0;
    returned.SetLba28(0xF1234567);
    EXPECT_EQ(returned.device, 0xE1);
    EXPECT_EQ(returned.Lba28(), 0x1234567u);
}

TEST(TaskFile, ReadsTheCommandBlockByOffsetAndCountsZeroAs256) {
    const uint8_t block[8] = {0xEE, 0x11, 0x00, 0x33, 0x44, 0x55, 0x46, 0x40};
    const platform::TaskFile written = platform::TaskFile::FromBlock(block);
    EXPECT_EQ(written.features, 0x11);
    EXPECT_EQ(written.sectorCount, 0x00);
    EXPECT_EQ(written.command, 0x40);
    EXPECT_EQ(written.Lba28(), 0x6554433u);
    EXPECT_TRUE(written.LbaMode());
    EXPECT_EQ(written.Count(), 256u);
    EXPECT_EQ(platform::TaskFile{.sectorCount = 7}.Count(), 7u);
    EXPECT_FALSE(platform::TaskFile{.device = 0xA0}.LbaMode());
}

}  // namespace
