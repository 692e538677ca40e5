// The ATA PASS-THROUGH layer against a fake SG_IO: the CDBs on the wire,
// both sense formats, the fall-back to the 12-byte form, time-outs told
// from transport failures, and the switch to descriptor sense.
#include <gtest/gtest.h>

#include "fake_transport.h"
#include "passthrough/ata_opcodes.h"
#include "passthrough/command_shapes.h"
#include "passthrough/device_factory.h"
#include "passthrough/sat_device.h"
#include "passthrough/sense_data.h"

namespace passthrough {
namespace {

using testing::DescriptorSense;
using testing::FakeTransport;
using testing::FixedPlainSense;
using testing::FixedSatSense;
using testing::Good;
using testing::WithSense;

using Bytes = std::vector<uint8_t>;

// The tests run SatDevice against a scripted FakeTransport: each Queue call adds the result and
// data for one request, an unqueued request is answered with good status, and each request is
// recorded for inspection. ShapeOf turns a task file into a command shape, and Run turns both into
// a CDB, sends it and classes the answer. SatDevice remembers what it learns about the CDB form
// from one Run to the next, so table cases build a new transport and device each time. The sense
// tests skip the transport and give raw bytes to ParseSense and RegistersFromSense.
struct CdbCase {
    const char* name;
    // In order: feature, sector count, LBA low, mid and high, device, command. They land in bytes
    // 4, 6, 8, 10, 12, 13 and 14 of the 16-byte form, and in bytes 3 to 9 of the 12-byte form.
    platform::TaskFile taskFile;
    // Byte 1 holds the protocol number shifted left by one: 3 (non-data) gives 06h, 4 (PIO in)
    // gives 08h and 5 (PIO out) gives 0Ah.
    Bytes cdb16;
    Bytes cdb12;
};

// Protocol in byte 1; CK_COND (20h), T_DIR (08h), BYT_BLOK (04h) and
// T_LENGTH (02h sector count, 03h the request) in byte 2.
const CdbCase kCdbCases[] = {
    {"SMART RETURN STATUS: non-data, registers asked for",
     {0xDA, 0x00, 0x00, 0x4F, 0xC2, 0xA0, 0xB0},
     {0x85, 0x06, 0x20, 0, 0xDA, 0, 0x00, 0, 0x00, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0},
     {0xA1, 0x06, 0x20, 0xDA, 0x00, 0x00, 0x4F, 0xC2, 0xA0, 0xB0, 0, 0}},
    {"READ SECTORS of 64: PIO in, length in the sector count",
     {0x00, 0x40, 0x10, 0x20, 0x30, 0xE1, 0x20},
     {0x85, 0x08, 0x0E, 0, 0x00, 0, 0x40, 0, 0x10, 0, 0x20, 0, 0x30, 0xE1, 0x20, 0},
     {0xA1, 0x08, 0x0E, 0x00, 0x40, 0x10, 0x20, 0x30, 0xE1, 0x20, 0, 0}},
    {"vendor page read of 8 sectors with a count of 1: length in the request",
     {0x31, 0x01, 0x00, 0x00, 0x00, 0xA0, 0xC2},
     {0x85, 0x08, 0x0F, 0, 0x31, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xA0, 0xC2, 0},
     {0xA1, 0x08, 0x0F, 0x31, 0x01, 0, 0, 0, 0xA0, 0xC2, 0, 0}},
    {"WRITE SECTORS of 1: PIO out",
     {0x00, 0x01, 0x05, 0x00, 0x00, 0xE0, 0x30},
     {0x85, 0x0A, 0x06, 0, 0x00, 0, 0x01, 0, 0x05, 0, 0, 0, 0, 0xE0, 0x30, 0},
     {0xA1, 0x0A, 0x06, 0x00, 0x01, 0x05, 0, 0, 0xE0, 0x30, 0, 0}},
};

TEST(AtaPassThroughCdb, BothFormsCarryTheTaskFileAndShape) {
    for (const auto& c : kCdbCases) {
        SCOPED_TRACE(c.name);
        const CommandShape shape = ShapeOf(c.taskFile);
        ASSERT_TRUE(shape.permitted);
        FakeTransport transport;
        SatDevice sat(transport);
        uint8_t data[8 * 512] = {};
        sat.Run(c.taskFile, shape, data);
        ASSERT_EQ(transport.Requests().size(), 1u);
        EXPECT_EQ(transport.Requests()[0].cdb, c.cdb16);
        // The length follows the shape, not the count register, which is 1 in the vendor page
        // read.
        EXPECT_EQ(transport.Requests()[0].dataLength, shape.sectors * 512);

        // A bridge that does not know the 16-byte command.
        FakeTransport bridge;
        // Only the first request is refused; the retry finds the queue empty and gets good status.
        bridge.Queue({WithSense(FixedPlainSense(kSenseKeyIllegalRequest, kAscInvalidOpcode)), {}});
        SatDevice old(bridge);
        // One Run call makes both requests, so the caller sees a completed command and never the
        // refusal.
        const AtaReply reply = old.Run(c.taskFile, shape, data);
        ASSERT_EQ(bridge.Requests().size(), 2u);
        EXPECT_EQ(bridge.Requests()[1].cdb, c.cdb12);
        EXPECT_EQ(reply.outcome, AtaOutcome::Completed);
        EXPECT_TRUE(old.UsesTwelveByteCdb());
    }
}

// A device that knows neither form (a USB bridge without ATA pass-through)
// is told apart from a drive that aborts a command, and from a bridge that
// takes the 12-byte form only.
TEST(AtaPassThroughCdb, ADeviceThatRefusesBothFormsTakesNoAtaCommands) {
    const platform::TaskFile identify = {0, 1, 1, 0, 0, 0xA0, kCmdIdentify};
    const ScsiResult refused =
        WithSense(FixedPlainSense(kSenseKeyIllegalRequest, kAscInvalidOpcode));
    uint8_t data[512] = {};
    FakeTransport usbDisk;
    // One Run uses up both entries: the 16-byte form is refused, then the 12-byte form.
    usbDisk.Queue({refused, {}});
    usbDisk.Queue({refused, {}});
    SatDevice noPassThrough(usbDisk);
    EXPECT_EQ(noPassThrough.Run(identify, ShapeOf(identify), data).outcome,
              AtaOutcome::DeviceError);
    EXPECT_TRUE(noPassThrough.RefusesAtaCommands());

    FakeTransport bridge;
    // A single refusal, so the 12-byte retry succeeds and proves that the device takes ATA
    // commands.
    bridge.Queue({refused, {}});
    SatDevice twelveOnly(bridge);
    twelveOnly.Run(identify, ShapeOf(identify), data);
    EXPECT_FALSE(twelveOnly.RefusesAtaCommands());
    // A refusal after a command was taken is that command's, not the device's.
    bridge.Queue({refused, {}});
    twelveOnly.Run(identify, ShapeOf(identify), data);
    EXPECT_FALSE(twelveOnly.RefusesAtaCommands());

    // The sense key is the same as in a refused opcode; only the additional code differs, and it
    // alone must decide that the command was understood.
    FakeTransport drive;
    drive.Queue({WithSense(FixedPlainSense(kSenseKeyIllegalRequest, kAscInvalidFieldInCdb)), {}});
    SatDevice aborts(drive);
    aborts.Run(identify, ShapeOf(identify), data);
    EXPECT_FALSE(aborts.RefusesAtaCommands());

    // The host names the position and the device of each such device.
    const OpenedRealDrives opened = {{0, "/dev/sdb", &noPassThrough}, {2, "/dev/sg1", &twelveOnly}};
    // Only the device that refused both forms is listed, with its own position and path; the one
    // at position 2 is left out.
    EXPECT_EQ(DrivesWithoutAtaCommands(opened),
              std::vector<std::string>{"drive 0 (/dev/sdb): does not take ATA commands: a USB "
                                       "bridge without ATA pass-through?"});
}

// Falling back here would send a refused command a second time and leave the device on the 12-byte
// form for no reason.
TEST(AtaPassThroughCdb, AnInvalidFieldIsTheDrivesRefusalNotAReasonToFallBack) {
    FakeTransport transport;
    transport.Queue({WithSense(FixedPlainSense(kSenseKeyIllegalRequest, kAscInvalidFieldInCdb)), {}});
    SatDevice sat(transport);
    const platform::TaskFile setTransferMode = {0x03, 0x0C, 0, 0, 0, 0xA0, kCmdSetFeatures};
    const AtaReply reply = sat.Run(setTransferMode, ShapeOf(setTransferMode), nullptr);
    EXPECT_EQ(transport.Requests().size(), 1u);
    EXPECT_FALSE(sat.UsesTwelveByteCdb());
    EXPECT_EQ(reply.outcome, AtaOutcome::DeviceError);
    // This sense carries no registers, so the reply's status and error are made up from the sense
    // key: an illegal request becomes ERR with ABRT.
    EXPECT_EQ(reply.registers.status, kStatusReady | kStatusErr);
    EXPECT_EQ(reply.registers.error, kErrorAbrt);
}

struct SenseCase {
    const char* name;
    Bytes sense;
    bool descriptor;
    uint8_t key;
    // When false, the registers below are not compared.
    bool hasRegisters;
    platform::ResultRegisters registers;
};

// An uncorrectable error at LBA 2345678h: the top four bits are the low half of device E2h, the
// rest is 34h, 56h, 78h. The seven values all differ, so a swapped pair of registers shows up.
const platform::ResultRegisters kFailedRead = {0x40, 0x3C, 0x78, 0x56, 0x34, 0xE2, 0x51};

// The last case announces 14 more bytes in byte 7 but holds only 4, so the parser must go by the
// real size and report no registers.
const SenseCase kSenseCases[] = {
    {"descriptor format, ATA Status Return", DescriptorSense(0x03, 0x11, 0x04, kFailedRead), true,
     0x03, true, kFailedRead},
    {"descriptor format, another descriptor first",
     [] {
         Bytes s = DescriptorSense(0x03, 0x11, 0x04, kFailedRead);
         // The additional length counts both descriptors: 12 bytes of information and 14 of ATA
         // Status Return.
         s[7] = 26;
         const Bytes information = {0x00, 0x0A, 0x80, 0, 0, 0, 0, 0, 0x02, 0x34, 0x56, 0x78};
         // The sense header is 8 bytes long, so this puts the information descriptor first. The
         // parser has to step over it by its own length, 0Ah plus the 2 bytes of type and length.
         s.insert(s.begin() + 8, information.begin(), information.end());
         return s;
     }(),
     true, 0x03, true, kFailedRead},
    {"fixed format, SAT layout", FixedSatSense(0x03, kFailedRead), false, 0x03, true, kFailedRead},
    {"fixed format without registers", FixedPlainSense(0x0B, 0x00), false, 0x0B, false, {}},
    {"descriptor format cut short before the descriptor",
     Bytes{0x72, 0x03, 0x11, 0x04, 0, 0, 0, 14, 0x09, 0x0C, 0, 0x40}, true, 0x03, false, {}},
};

TEST(SenseData, BothFormatsGiveKeyAndRegisters) {
    for (const auto& c : kSenseCases) {
        SCOPED_TRACE(c.name);
        const SenseInfo info = ParseSense(c.sense.data(), c.sense.size());
        EXPECT_TRUE(info.present);
        EXPECT_EQ(info.descriptorFormat, c.descriptor);
        EXPECT_EQ(info.key, c.key);
        // Stops the test on a mismatch, as comparing registers that were not found would only add
        // noise.
        ASSERT_EQ(info.hasRegisters, c.hasRegisters);
        if (!c.hasRegisters) continue;
        EXPECT_EQ(info.registers.error, c.registers.error);
        EXPECT_EQ(info.registers.sectorCount, c.registers.sectorCount);
        EXPECT_EQ(info.registers.lbaLow, c.registers.lbaLow);
        EXPECT_EQ(info.registers.lbaMid, c.registers.lbaMid);
        EXPECT_EQ(info.registers.lbaHigh, c.registers.lbaHigh);
        EXPECT_EQ(info.registers.device, c.registers.device);
        EXPECT_EQ(info.registers.status, c.registers.status);
    }
}

// The 28-bit address 123ABCDh is spread over the registers: CDh low, ABh mid, 23h high, and the
// top 1 joins the E0h of the issued task file's device register to give E1h. This is why
// RegistersFromSense needs the command as well as the sense.
TEST(SenseData, FixedSenseWithoutRegistersStillGivesTheFailingLba) {
    const platform::TaskFile read = {0, 1, 0x00, 0x00, 0x00, 0xE0, kCmdReadSectors};
    const Bytes sense = FixedPlainSense(kSenseKeyMediumError, 0x11, 0x0123ABCD);
    const platform::ResultRegisters r =
        RegistersFromSense(ParseSense(sense.data(), sense.size()), read);
    EXPECT_EQ(r.status, kStatusReady | kStatusErr);
    EXPECT_EQ(r.error, kErrorUnc);
    EXPECT_EQ(r.lbaLow, 0xCD);
    EXPECT_EQ(r.lbaMid, 0xAB);
    EXPECT_EQ(r.lbaHigh, 0x23);
    EXPECT_EQ(r.device, 0xE1);
}

struct OutcomeCase {
    const char* name;
    // Carries the elapsed time in nanoseconds too. An aborted command without ERR is a time-out or
    // a transport failure by that time alone: 59.5 s counts as the 60-second limit reached, 3 ms
    // does not.
    ScsiResult result;
    AtaOutcome outcome;
};

// READ VERIFY has the 60-second limit.
const OutcomeCase kOutcomeCases[] = {
    {"good status", Good(), AtaOutcome::Completed},
    {"registers with ERR", WithSense(DescriptorSense(0x03, 0x11, 0x04, kFailedRead)),
     AtaOutcome::DeviceError},
    {"registers returned on request",
     WithSense(DescriptorSense(0x01, 0x00, 0x1D, {0, 0, 0, 0x4F, 0xC2, 0xA0, 0x50})),
     AtaOutcome::Completed},
    {"aborted command after the whole limit: a time-out",
     WithSense(FixedPlainSense(kSenseKeyAbortedCommand, 0x00), 60'000'000'000ull),
     AtaOutcome::TimedOut},
    {"aborted command at once: the transport failed",
     WithSense(FixedPlainSense(kSenseKeyAbortedCommand, 0x00), 3'000'000ull),
     AtaOutcome::TransportFailure},
    {"aborted command without ERR in the registers, after the limit",
     WithSense(DescriptorSense(0x0B, 0x00, 0x00, {0, 0, 0, 0, 0, 0xE0, 0x50}), 59'500'000'000ull),
     AtaOutcome::TimedOut},
    {"the ioctl itself failed",
     [] {
         ScsiResult r;
         r.systemError = 19;
         return r;
     }(),
     AtaOutcome::TransportFailure},
    {"the adapter lost the device",
     [] {
         // The SCSI status is good, so only a check of the host status keeps this from passing as
         // a completed command.
         ScsiResult r = Good();
         r.hostStatus = 0x01;
         return r;
     }(),
     AtaOutcome::TransportFailure},
};

// A check condition is not a failure in itself: registers with status 50h have ERR clear and mean
// completion, while 51h has it set and means a device error.
TEST(SatDevice, OutcomeFromStatusSenseAndElapsedTime) {
    const platform::TaskFile verify = {0, 0x10, 0, 0, 0, 0xE0, kCmdReadVerify};
    for (const auto& c : kOutcomeCases) {
        SCOPED_TRACE(c.name);
        FakeTransport transport;
        transport.Queue({c.result, {}});
        SatDevice sat(transport);
        // READ VERIFY moves no data to the host, hence the null buffer.
        EXPECT_EQ(sat.Run(verify, ShapeOf(verify), nullptr).outcome, c.outcome);
        EXPECT_EQ(transport.Requests()[0].timeoutMs, kCommandTimeoutMs);
    }
}

// The page is read, changed and written back, so its other settings survive. D_SENSE is bit 2 of
// the page's third byte, which goes from 02h to 06h.
TEST(SatDevice, DescriptorSenseIsSwitchedOnThroughTheControlPage) {
    FakeTransport transport;
    // MODE SENSE(6) answer: header, control page with D_SENSE clear.
    const Bytes modePage = {0x0F, 0x00, 0x00, 0x00, 0x0A, 0x0A, 0x02, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x1E};
    transport.Queue({Good(), modePage});
    transport.Queue({Good(), {}});
    SatDevice sat(transport);
    EXPECT_TRUE(sat.EnableDescriptorSense());
    ASSERT_EQ(transport.Requests().size(), 2u);
    // MODE SENSE(6) with block descriptors disabled (08h), so the page follows the 4-byte header
    // directly; 64 is the room offered for the answer.
    EXPECT_EQ(transport.Requests()[0].cdb, (Bytes{0x1A, 0x08, 0x0A, 0, 64, 0}));
    // MODE SELECT(6) with the page format bit (10h) and the save bit clear; 16 is the 4-byte
    // header plus the 12-byte page.
    EXPECT_EQ(transport.Requests()[1].cdb, (Bytes{0x15, 0x10, 0, 0, 16, 0}));
    // The header goes back as zeros: the mode data length, 0Fh in the answer, is reserved in MODE
    // SELECT.
    EXPECT_EQ(transport.Requests()[1].data,
              (Bytes{0, 0, 0, 0, 0x0A, 0x0A, 0x06, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x1E}));
}

// Two commands make three requests: the mode page is asked for once, ahead of the first IDENTIFY,
// and not again before the second.
TEST(SatDevice, DescriptorSenseIsAskedForBeforeTheFirstCommandOnly) {
    FakeTransport transport;
    SatDevice sat(transport);
    sat.EnableDescriptorSenseFirst();
    const platform::TaskFile identify = {0, 1, 0, 0, 0, 0xA0, kCmdIdentify};
    uint8_t data[512];
    sat.Run(identify, ShapeOf(identify), data);
    sat.Run(identify, ShapeOf(identify), data);
    ASSERT_EQ(transport.Requests().size(), 3u);  // a blank MODE SENSE answer: no MODE SELECT
    EXPECT_EQ(transport.Requests()[0].cdb[0], 0x1A);
    // Byte 14 is the command register in the 16-byte form.
    EXPECT_EQ(transport.Requests()[1].cdb[14], kCmdIdentify);
    EXPECT_EQ(transport.Requests()[2].cdb[14], kCmdIdentify);
}

// The switch succeeds without a MODE SELECT when the bit is already set, and reports false when
// the device refuses MODE SENSE.
TEST(SatDevice, DescriptorSenseAlreadyOnOrRefused) {
    FakeTransport on;
    on.Queue({Good(), {0x0F, 0, 0, 0, 0x0A, 0x0A, 0x06, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0x1E}});
    SatDevice sat(on);
    EXPECT_TRUE(sat.EnableDescriptorSense());
    EXPECT_EQ(on.Requests().size(), 1u);

    FakeTransport refusing;
    refusing.Queue({WithSense(FixedPlainSense(kSenseKeyIllegalRequest, kAscInvalidFieldInCdb)), {}});
    SatDevice plain(refusing);
    EXPECT_FALSE(plain.EnableDescriptorSense());
}

}  // namespace
}  // namespace passthrough
