// The record read back from a real drive, against the fake SG_IO layer: the
// drive answers IDENTIFY with a simulated drive's data and the read-back
// commands with the record the program saved on that simulated drive.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../passthrough/fake_transport.h"
#include "passthrough/passthrough_drive.h"
#include "readback/drive_record_reader.h"
#include "sim/drive/identify_data.h"
#include "support/bench.h"
#include "support/drive_builder.h"

namespace {

using passthrough::SatDevice;
using passthrough::testing::DescriptorSense;
using passthrough::testing::FakeTransport;
using passthrough::testing::FixedPlainSense;
using passthrough::testing::Good;
using passthrough::testing::WithSense;
using platform::ResultRegisters;
using readback::DriveRead;

// CDB bytes of the 16-byte ATA PASS-THROUGH.
constexpr int kCdbFeatures = 4;
// The 16-byte form gives LBA mid and LBA high two bytes apiece to serve 48-bit commands; 10 and 12
// are the low-order ones, which a 28-bit command uses.
constexpr int kCdbLbaMid = 10;
constexpr int kCdbLbaHigh = 12;
constexpr int kCdbDevice = 13;
constexpr int kCdbCommand = 14;

// A device at the end of the fake SG_IO layer.
struct FakeDevice {
    // Declared before sat, which is built from it: members are initialised in declaration order.
    FakeTransport transport;
    SatDevice sat{transport};

    // The lambda holds this, so the FakeDevice must outlive the factory. Whatever is requested, it
    // returns a drive over sat, and it ignores the error string because it has no failure of its
    // own to report.
    sim::DeviceFactory Factory() {
        return [this](const sim::DeviceRequest& request, std::string*) {
            return std::make_unique<passthrough::PassthroughDrive>(
                *request.clock, sat, request.label, request.violations);
        };
    }
    // Answers are queued before the run and meet the commands in order, so this one has to be
    // queued first: the reader starts with IDENTIFY.
    void AnswerIdentify(const sim::DriveConfig& drive) {
        std::vector<uint8_t> data(512);
        sim::BuildIdentifyData(drive, {}, data.data());
        transport.Queue({Good(), data});
    }
    void AnswerData(const uint8_t* bytes, size_t size) {
        transport.Queue({Good(), {bytes, bytes + size}});
    }
    // What QEMU's drive answers to a vendor command: aborted.
    void Abort() {
        // Error 0x04 is the abort bit and status 0x51 has the error bit set. Sense key 0x0B,
        // Aborted Command, brings these registers back in its descriptor.
        const platform::ResultRegisters aborted{0x04, 0, 0, 0, 0, 0xA0, 0x51};
        transport.Queue({WithSense(DescriptorSense(0x0B, 0x00, 0x00, aborted)), {}});
    }
    // Lists the ATA opcodes in the order sent, so comparing the whole list also shows that no
    // further command followed.
    std::vector<uint8_t> Commands() const {
        std::vector<uint8_t> commands;
        for (const auto& request : transport.Requests())
            commands.push_back(request.cdb[kCdbCommand]);
        return commands;
    }
    // The path opens no real device, since the factory supplies the fake whatever it is asked for.
    // The list of opened drives stays null unless a test passes one.
    readback::DriveRecordRead Read(const passthrough::OpenedRealDrives* opened = nullptr) {
        return readback::ReadRecordFromDrive("/dev/sdx", Factory(), opened);
    }
};

class DriveReadback : public test::Bench {
protected:
    // The drive's record after the program's silent run on it.
    record::ResultRecord SavedRecord(const uint8_t* bytes, size_t size, record::RecordForm form) {
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // After a failure the test goes on with whatever the decoder left in the record.
        record::ResultRecord saved;
        std::string error;
        EXPECT_TRUE(record::DecodeRecord(bytes, size, form, &saved, &error)) << error;
        return saved;
    }
};

TEST_F(DriveReadback, TheExtendedRecordComesFromTheLogAreaRead) {
    const sim::DriveConfig drive = test::DriveOfModel("ZORVALE KWF4160EG");  // family 2515
    Boot(drive);
    ASSERT_EQ(RunProgram({"S"}), 0);
    // The expected record is decoded straight from the simulated drive's store, and the same bytes
    // are then served through the fake, so a difference between the two points to the read-back
    // path.
    const auto& area = DriveAt(0).Store().Vendor().log.Extended();
    const record::ResultRecord saved =
        SavedRecord(area.data(), area.size(), record::RecordForm::Extended);

    FakeDevice device;
    device.AnswerIdentify(drive);
    device.AnswerData(area.data(), area.size());
    const readback::DriveRecordRead read = device.Read();
    ASSERT_EQ(read.outcome, DriveRead::Decoded) << read.message;
    EXPECT_EQ(read.record.form, record::RecordForm::Extended);
    EXPECT_EQ(record::ShownCode(read.record), record::ShownCode(saved));
    EXPECT_EQ(read.record.model, "ZORVALE KWF4160EG");
    // IDENTIFY goes first because the model decides which read-back follows. For this family it is
    // a single C2h read of 1024 bytes, the size of an extended record.
    EXPECT_EQ(device.Commands(), (std::vector<uint8_t>{0xEC, 0xC2}));
    EXPECT_EQ(device.transport.Requests()[1].cdb[kCdbFeatures], 0xA0);
    EXPECT_EQ(device.transport.Requests()[1].dataLength, 1024u);
}

TEST_F(DriveReadback, TheCompactRecordIsReadWhereTheSenseSectorSays) {
    const sim::DriveConfig drive = test::SupportedDrive(0);  // family 3160: sense bytes 19 and 20
    Boot(drive);
    ASSERT_EQ(RunProgram({"S"}), 0);
    const auto& sector = DriveAt(0).Store().Vendor().log.Compact();
    const record::ResultRecord saved =
        SavedRecord(sector.data(), sector.size(), record::RecordForm::Compact);

    FakeDevice device;
    device.AnswerIdentify(drive);
    uint8_t sense[512] = {};
    // These two bytes tell the reader where the record lies: 0x02 and 0x10 lead to LBA high 0x02
    // and LBA mid 0x13 in the FCh command checked below, the mid byte being three above the one in
    // the sense sector.
    sense[19] = 0x02;
    sense[20] = 0x10;
    device.AnswerData(sense, sizeof sense);
    device.AnswerData(sector.data(), sector.size());
    const readback::DriveRecordRead read = device.Read();
    ASSERT_EQ(read.outcome, DriveRead::Decoded) << read.message;
    EXPECT_EQ(record::ShownCode(read.record), record::ShownCode(saved));
    EXPECT_EQ(read.record.written.hours, saved.written.hours);
    // FBh has to come before FCh, whose address is worked out from the sense sector that FBh
    // returns.
    EXPECT_EQ(device.Commands(), (std::vector<uint8_t>{0xEC, 0xFB, 0xFC}));
    const auto& fc = device.transport.Requests()[2].cdb;
    EXPECT_EQ(fc[kCdbLbaHigh], 0x02);
    EXPECT_EQ(fc[kCdbLbaMid], 0x13);
    EXPECT_EQ(fc[kCdbDevice], 0xA0);
    // Covers the whole exchange, IDENTIFY included, because a read-back must leave the drive's
    // contents as they were.
    for (const auto& request : device.transport.Requests()) {
        EXPECT_NE(request.direction, passthrough::DataDirection::ToDevice) << "nothing is written";
    }
}

// Each way a drive gives no record, and the commands it got: a drive the
// program would not test gets IDENTIFY alone.
TEST(DriveReadbackRefusals, EachEndsWithItsReasonAndSendsNoMore) {
    const sim::DriveConfig other = test::DriveOfModel("ACME DATAMAX 2000");
    const sim::DriveConfig unsupported = test::DriveOfModel("ZORVALE KXQ9000AB");
    const sim::DriveConfig extended = test::DriveOfModel("ZORVALE KWF4160EG");
    const sim::DriveConfig compact = test::SupportedDrive(0);
    const uint8_t blank[1024] = {};
    const struct Case {
        const char* name;
        // Queues the answers for one case. The lambdas capture the drive configurations by
        // reference, which works because they run while those locals are still alive.
        std::function<void(FakeDevice&)> arrange;
        DriveRead outcome;
        // Null where the wording is not compared and the outcome alone counts.
        const char* message;
        std::vector<uint8_t> commands;
    } cases[] = {
        {"another maker's drive",
         [&](FakeDevice& d) { d.AnswerIdentify(other); },
         DriveRead::Refused,
         "not a ZORVALE drive (ACME DATAMAX 2000): TALQ sends its vendor commands to no other "
         "drive",
         {0xEC}},
        {"an unsupported model",
         [&](FakeDevice& d) { d.AnswerIdentify(unsupported); },
         DriveRead::Refused,
         "a ZORVALE model this version does not support (ZORVALE KXQ9000AB)",
         {0xEC}},
        {"no drive",
         [](FakeDevice& d) { d.Abort(); },
         DriveRead::Refused,
         "no drive answers IDENTIFY DEVICE (Aborted Command)",
         {0xEC}},
        {"the log-area read aborted, as QEMU's drive does",
         [&](FakeDevice& d) {
             // IDENTIFY succeeds with a supported model, so the abort hits the read-back itself
             // and the outcome is NoReadBack, not Refused.
             d.AnswerIdentify(extended);
             d.Abort();
         },
         DriveRead::NoReadBack,
         "the drive refused the read-back of its record (C2h: Aborted Command)",
         {0xEC, 0xC2}},
        {"the sense read aborted",
         [&](FakeDevice& d) {
             d.AnswerIdentify(compact);
             d.Abort();
         },
         DriveRead::NoReadBack,
         "the drive refused the read-back of its record (FBh: Aborted Command)",
         {0xEC, 0xFB}},
        {"a log area that holds no record",
         [&](FakeDevice& d) {
             // Here the drive does deliver 1024 bytes, all zero. The failure comes from decoding
             // them, which gives a third outcome, NotARecord.
             d.AnswerIdentify(extended);
             d.AnswerData(blank, sizeof blank);
         },
         DriveRead::NotARecord,
         nullptr,
         {0xEC, 0xC2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case keeps queued answers and logged requests from leaking into
        // the next one.
        FakeDevice device;
        c.arrange(device);
        const readback::DriveRecordRead read = device.Read();
        EXPECT_EQ(read.outcome, c.outcome) << read.message;
        if (c.message != nullptr) {
            EXPECT_EQ(read.message, c.message);
        }
        EXPECT_EQ(device.Commands(), c.commands);
    }
}

TEST(DriveReadbackRefusals, ADeviceWithoutAtaPassThroughIsNamedSo) {
    FakeDevice device;
    // Illegal Request with an invalid opcode says that the device does not know the SCSI
    // pass-through command at all. An aborted ATA command, as in the cases above, is reported with
    // a different message.
    const auto refused = WithSense(
        FixedPlainSense(passthrough::kSenseKeyIllegalRequest, passthrough::kAscInvalidOpcode));
    // Queued twice so that a second command would meet the same refusal as the first.
    device.transport.Queue({refused, {}});
    device.transport.Queue({refused, {}});
    // The entry points at device.sat, so the device has to stay alive for as long as the list is
    // used.
    const passthrough::OpenedRealDrives opened = {{0, "/dev/sdx", &device.sat}};
    const readback::DriveRecordRead read = device.Read(&opened);
    EXPECT_EQ(read.outcome, DriveRead::Refused);
    EXPECT_EQ(read.message, "does not take ATA commands: a USB bridge without ATA pass-through?");
}

}  // namespace
