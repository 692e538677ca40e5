// The system's command layer on a simulated PC whose primary master is a
// pass-through drive over a fake SG_IO: what CAta sees for each kind of
// command is what it would see from a drive on a legacy channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ata/ata.h"
#include "fake_transport.h"
#include "passthrough/ata_opcodes.h"
#include "passthrough/passthrough_drive.h"
#include "passthrough/sense_data.h"
#include "sim/pc/machine.h"

namespace passthrough {
namespace {

using testing::DescriptorSense;
using testing::FakeTransport;
using testing::Good;
using testing::WithSense;

// Sends commands through CAta's task file and IssueCommand to a simulated machine whose drive
// passes them to a scripted fake transport. A test queues the answers it needs before issuing,
// then checks both ends: CAta's buffers, result registers and error kind, and the requests the
// fake recorded. Answers are used up in queue order, and a request that finds none gets GOOD
// without sense. The machine has to be installed as the platform before CAta is used, and it stays
// installed until CAta's buffers are freed.
constexpr uint32_t kReadSize = CAta::kReadBufferBytes;
constexpr uint32_t kWriteSize = CAta::kWriteBufferBytes;

// The fake's answer to every command, by opcode, and what it was sent.
class CommandLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::MachineConfig config;
        config.memoryBytes = 1 << 20;
        config.drives.push_back({});
        config.drives[0].device = "/dev/sg9";
        sim::MachineOptions options;
        // The drive is built on the fixture's sat_, so the path /dev/sg9 is never opened here. It
        // shares the machine's clock, which is what lets a test measure a command's duration
        // through Now().
        options.deviceFactory = [this](const sim::DeviceRequest& request, std::string*) {
            return std::make_unique<PassthroughDrive>(*request.clock, sat_, request.label,
                                                      request.violations);
        };
        machine_ = std::make_unique<sim::Machine>(config, options);
        ASSERT_EQ(machine_->StartError(), "");
        platform::Install(machine_.get());
        ASSERT_TRUE(ata_.AllocateBuffers(kReadSize, kWriteSize));
    }
    void TearDown() override {
        ata_.FreeBuffers();
        // TearDown also runs after a fatal failure in SetUp or in the test, and the violations are
        // then left unchecked. A failed EXPECT is not fatal and does not skip them.
        if (!HasFatalFailure()) {
            const auto violations = machine_->ProtocolViolations();
            // front() is evaluated only when the expectation fails, so it is not called on an
            // empty list.
            EXPECT_TRUE(violations.empty()) << violations.front();
        }
        platform::Install(nullptr);
    }
    uint64_t Now() { return machine_->GetClock().Now(); }

    // The order of these members matters: the machine's drive is built on sat_ and sat_ on
    // transport_, and destruction runs in reverse, so each outlives what was built on it.
    FakeTransport transport_;
    SatDevice sat_{transport_};
    std::unique_ptr<sim::Machine> machine_;
    CAta ata_;
};

std::vector<uint8_t> Pattern(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> data(bytes);
    // i * 31 alone repeats every 256 bytes, which would make all sectors equal. Adding i / 512
    // shifts each sector by one: with seed 2, byte 0 is 2 and byte 512 is 3, so a block stored in
    // the wrong place shows up.
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 31 + seed + i / 512);
    return data;
}

TEST_F(CommandLayerTest, DataInCommandsFillTheReadBufferBlockByBlock) {
    const auto identify = Pattern(512, 1);
    transport_.Queue({Good(), identify});
    ata_.LoadTaskFile(0, 1, 0, 0, 0, 0xA0, kCmdIdentify);
    ASSERT_TRUE(ata_.IssueCommand(0, CAta::DataIn)) << ata_.errorText;
    EXPECT_TRUE(std::equal(identify.begin(), identify.end(), ata_.readBuffer));

    const auto sectors = Pattern(64 * 512, 2);
    transport_.Queue({Good(), sectors});
    ata_.LoadTaskFile(0, 64, 0x00, 0x10, 0x00, 0xE0, kCmdReadSectors);
    ASSERT_TRUE(ata_.IssueCommand(0, CAta::DataIn)) << ata_.errorText;
    EXPECT_TRUE(std::equal(sectors.begin(), sectors.end(), ata_.readBuffer));
    EXPECT_EQ(ata_.status & (kStatusBsy | kStatusDrq | kStatusErr), 0);

    // The vendor error list: eight sectors for a count register of 1.
    const auto page = Pattern(8 * 512, 3);
    transport_.Queue({Good(), page});
    ata_.LoadTaskFile(kPageErrorList31, 1, 0, 0, 0, 0xA0, kCmdVendorReadPages);
    // The count register says 1 while eight sectors arrive, so CAta has to be given the number of
    // blocks separately. The drive works out its own length, checked below as 4096 bytes.
    ata_.explicitCountMode = true;
    ata_.explicitCount = 8;
    ASSERT_TRUE(ata_.IssueCommand(0, CAta::DataIn)) << ata_.errorText;
    ata_.explicitCountMode = false;
    EXPECT_TRUE(std::equal(page.begin(), page.end(), ata_.readBuffer));
    EXPECT_EQ(transport_.Requests().back().dataLength, 8u * 512);
}

TEST_F(CommandLayerTest, DataOutIsSentOnceTheWholeWriteBufferPartIsWritten) {
    const auto record = Pattern(1024, 4);
    std::copy(record.begin(), record.end(), ata_.writeBuffer);
    ata_.LoadTaskFile(0xA0, 1, 0, 0, 0, 0xA0, kCmdVendorLogWrite);
    ata_.explicitCountMode = true;
    ata_.explicitCount = 2;
    ASSERT_TRUE(ata_.IssueCommand(0, CAta::DataOut)) << ata_.errorText;
    ata_.explicitCountMode = false;
    // One request carries both sectors; a transfer per block would show up here as two. No answer
    // was queued, so the fake's default GOOD ends the command.
    ASSERT_EQ(transport_.Requests().size(), 1u);
    EXPECT_EQ(transport_.Requests()[0].data, record);
}

TEST_F(CommandLayerTest, NonDataResultAndErrorRegistersAreTheDrives) {
    // The registers are listed as error, sector count, LBA low, mid, high, device, status. The
    // sense comes with CHECK CONDITION, yet the command succeeds because the drive's status 50h
    // has no ERR bit.
    transport_.Queue({WithSense(DescriptorSense(kSenseKeyRecoveredError, 0, 0x1D,
                                                {0, 0, 0, 0xF4, 0x2C, 0xA0, 0x50})),
                      {}});
    ata_.LoadTaskFile(kSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart);
    ASSERT_TRUE(ata_.IssueCommand(0, CAta::NonData)) << ata_.errorText;
    EXPECT_EQ(ata_.resultLbaMid, 0xF4);
    EXPECT_EQ(ata_.resultLbaHigh, 0x2C);

    // Status 51h has ERR set, so this time the command fails. LBA registers 34h, 12h and 00h with
    // device E0h name sector 1234h.
    transport_.Queue({WithSense(DescriptorSense(kSenseKeyMediumError, 0x11, 0x04,
                                                {0x40, 0x00, 0x34, 0x12, 0x00, 0xE0, 0x51})),
                      {}});
    ata_.LoadTaskFile(0, 0, 0x00, 0x10, 0x00, 0xE0, kCmdReadVerify);
    EXPECT_FALSE(ata_.IssueCommand(0, CAta::NonData));
    EXPECT_EQ(ata_.errorKind, CAta::KindDeviceError);
    EXPECT_EQ(ata_.errorRegister, 0x40);
    EXPECT_EQ(ata_.resultLbaLow, 0x34);
    EXPECT_EQ(ata_.resultLbaMid, 0x12);
    EXPECT_EQ(ata_.resultDevice, 0xE0);
}

TEST_F(CommandLayerTest, AProbeThatTimesOutInTheKernelIsTheCallersBusyTimeOut) {
    // The two seconds of elapsed time make this a time-out: the same sense after a few
    // milliseconds reads as an immediate abort instead.
    transport_.Queue({WithSense(testing::FixedPlainSense(kSenseKeyAbortedCommand, 0),
                                2'000'000'000ull),
                      {}});
    ata_.timeoutSeconds = 2;
    const uint64_t start = Now();
    ata_.LoadTaskFile(0, 1, 0, 0, 0, 0xA0, kCmdIdentify);
    EXPECT_FALSE(ata_.IssueCommand(0, CAta::DataIn));
    EXPECT_EQ(ata_.errorKind, CAta::KindBsyClearTimeout);
    const double seconds = static_cast<double>(Now() - start) / sim::kNsPerSecond;
    EXPECT_GT(seconds, 4.0);  // 2 s in the kernel, then the caller's 2 s on BSY
    EXPECT_LT(seconds, 4.5);

    // Afterwards the drive answers again.
    transport_.Queue({Good(), Pattern(512, 5)});
    // The task file is not loaded again; the second call issues the identify command set up above.
    EXPECT_TRUE(ata_.IssueCommand(0, CAta::DataIn)) << ata_.errorText;
}

TEST_F(CommandLayerTest, ACommandOutsideTheTableIsAbortedLocally) {
    ata_.LoadTaskFile(0, 1, 0, 0, 0, 0xE0, 0x22);  // READ LONG
    EXPECT_FALSE(ata_.IssueCommand(0, CAta::DataIn));
    EXPECT_EQ(ata_.errorKind, CAta::KindDeviceError);
    EXPECT_EQ(ata_.errorRegister, kErrorAbrt);
    // The ABRT comes from the simulated drive itself, and CAta cannot tell it from a real drive's
    // error; only the empty request list shows the difference.
    EXPECT_TRUE(transport_.Requests().empty());
}

}  // namespace
}  // namespace passthrough
