// Failure kinds and texts, and how long they last.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "scripted_ports.h"
#include "support/ata_wire.h"

namespace {

using namespace ata;

// Makes CAta fail in scripted ways and checks the kind, the text and the register copies it leaves
// behind. Some tests call SetError directly, which allows any kind to be paired with any error
// register value; others let IssueCommand run into a device error. The error state belongs to the
// CAta object and not to the ports, so it outlives a change of ports, and the last test depends on
// that.
constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;

// The whole 20-byte field: the text, then zeros to the end.
std::string Field(const CAta& ata) { return std::string(ata.errorText, sizeof ata.errorText); }
// "Aborted Command" has 15 characters and is followed by five zeros. The text must not exceed
// kErrorTextSize, or the unsigned subtraction wraps.
std::string Padded(const std::string& text) {
    return text + std::string(CAta::kErrorTextSize - text.size(), '\0');
}

class AtaErrorTest : public ::testing::Test {
protected:
    // Only the ports are replaced; ata keeps its error fields and its task file.
    void Fresh() {
        ports.reset();
        ports = std::make_unique<test::ScriptedPorts>();
    }
    // The device completes a command with ERR and this error register.
    void FailsWith(uint8_t errorValue) {
        ports->Answer(ControlPort(0), {kReady});
        // The ready wait takes the first status and the completion check sees ERR in the second.
        ports->Answer(CommandPort(0, kRegStatusCommand), {kReady, kReady | kStatusErr});
        ports->Answer(CommandPort(0, kRegErrorFeatures), {errorValue});
    }

    std::unique_ptr<test::ScriptedPorts> ports = std::make_unique<test::ScriptedPorts>();
    CAta ata;
};

// The error register is compared as a whole value, not bit by bit, so two known bits together give
// "Unknown Error". Kinds 4 and 7 have no text and leave the field empty, and kind 7 does so even
// with a nonzero error register.
TEST_F(AtaErrorTest, EveryKindStoresItsTextAndKind8ChoosesByTheWholeErrorRegister) {
    struct Case {
        uint8_t kind;
        uint8_t errorValue;
        const char* text;
    } const cases[] = {
        {CAta::KindDrqAssertTimeout, 0x00, "DRQ Assert Timeout"},
        {CAta::KindBsyClearTimeout, 0x00, "BSY Clear Timeout"},
        {CAta::KindDeviceNotReady, 0x00, "Device Not Ready"},
        {CAta::KindDataUnderrun, 0x00, "Data Underrun"},
        {CAta::KindDataOverrun, 0x00, "Data Overrun"},
        {CAta::KindDmaDataOverrun, 0x00, "DMA Data Overrun"},
        {CAta::KindRecoveredError, 0x08, "Recovered Error"},
        {4, 0x00, ""},
        {7, 0x04, ""},
        {CAta::KindDeviceError, kErrorAmnf, "Addr Mark Not Found"},
        {CAta::KindDeviceError, kErrorTk0nf, "Track 0 Not Found"},
        {CAta::KindDeviceError, kErrorAbrt, "Aborted Command"},
        {CAta::KindDeviceError, kErrorIdnf, "ID Not Found"},
        {CAta::KindDeviceError, kErrorUnc, "Uncorrectable Error"},
        {CAta::KindDeviceError, kErrorIcrc, "CRC Error Occured"},
        {CAta::KindDeviceError, 0x00, "Unknown Error"},
        {CAta::KindDeviceError, kErrorCorr, "Unknown Error"},
        {CAta::KindDeviceError, 0x20, "Unknown Error"},
        {CAta::KindDeviceError, kErrorUnc | kErrorAmnf, "Unknown Error"},  // 41h: two bits
        {CAta::KindDeviceError, 0x84, "Unknown Error"},
        {CAta::KindDeviceError, 0xFF, "Unknown Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + ", error register " +
                     std::to_string(c.errorValue));
        Fresh();
        ports->Answer(CommandPort(1, kRegErrorFeatures), {c.errorValue});
        std::memset(ata.errorText, 'x', sizeof ata.errorText);  // a longer text before
        ata.SetError(1, c.kind);
        EXPECT_EQ(ata.errorKind, c.kind);
        // Comparing all 20 bytes catches an 'x' left behind the terminator, which a plain string
        // comparison would miss.
        EXPECT_EQ(Field(ata), Padded(c.text));
        EXPECT_EQ(ata.errorRegister, c.errorValue);
    }
}

TEST_F(AtaErrorTest, SetErrorReadsEveryRegisterAtTheMomentOfFailure) {
    // The address, device and count registers each answer with a different value, so a field
    // filled from the wrong register fails its check.
    ports->Answer(CommandPort(0, kRegStatusCommand), {kReady | kStatusErr});
    ports->Answer(CommandPort(0, kRegLbaLow), {0x34});
    ports->Answer(CommandPort(0, kRegLbaMid), {0x12});
    ports->Answer(CommandPort(0, kRegLbaHigh), {0x05});
    ports->Answer(CommandPort(0, kRegDevice), {0xE1});
    ports->Answer(CommandPort(0, kRegSectorCount), {0x07});
    ports->Answer(CommandPort(0, kRegErrorFeatures), {kErrorUnc});
    ports->Answer(ControlPort(0), {kReady | kStatusErr});
    // No command was issued before this, so the result fields can only come from the reads
    // SetError makes itself.
    ata.SetError(0, CAta::KindDeviceError);
    EXPECT_EQ(ata.status, kReady | kStatusErr);
    EXPECT_EQ(ata.altStatus, kReady | kStatusErr);
    EXPECT_EQ(ata.resultDevice, 0xE1);
    EXPECT_EQ(ata.resultLbaHigh, 0x05);
    EXPECT_EQ(ata.resultLbaMid, 0x12);
    EXPECT_EQ(ata.resultLbaLow, 0x34);
    EXPECT_EQ(ata.resultSectorCount, 0x07);
    EXPECT_STREQ(ata.errorText, "Uncorrectable Error");
}

// Follows the same choice of text through a real command: ERR in the completion status makes
// IssueCommand return false, and the error register then decides the text.
TEST_F(AtaErrorTest, CommandEndingWithErrReportsKind8FromTheErrorRegister) {
    struct Case {
        uint8_t errorValue;
        const char* text;
    } const cases[] = {
        {kErrorAbrt, "Aborted Command"},
        {kErrorUnc | kErrorAmnf, "Unknown Error"},
        {kErrorIcrc, "CRC Error Occured"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fresh();
        FailsWith(c.errorValue);
        ata.LoadTaskFile(0, 1, 0, 0, 0, kDeviceLbaBase, wire::kOpReadVerify);
        EXPECT_FALSE(ata.IssueCommand(0, CAta::NonData));
        EXPECT_EQ(ata.errorKind, CAta::KindDeviceError);
        // The ata object is shared by all rows, so a shorter text must also wipe the tail of a
        // longer one from the row before.
        EXPECT_EQ(Field(ata), Padded(c.text));
    }
}

// The kind and text describe the last command only; a soft reset clears the
// text but not the kind.
TEST_F(AtaErrorTest, ErrorStateLastsUntilTheNextCommand) {
    FailsWith(kErrorAbrt);
    ata.LoadTaskFile(0, 1, 0, 0, 0, kDeviceLbaBase, wire::kOpReadVerify);
    ASSERT_FALSE(ata.IssueCommand(0, CAta::NonData));

    // After the reset errorKind still tells that the last command failed, so an empty text alone
    // does not mean success.
    ata.SoftReset(0);
    EXPECT_EQ(ata.errorKind, CAta::KindDeviceError);
    EXPECT_EQ(Field(ata), Padded(""));

    // The status still shows ERR from the first failure. That does not stop the device from
    // counting as ready, so the command is sent and fails again, which brings the text back.
    ASSERT_FALSE(ata.IssueCommand(0, CAta::NonData));
    EXPECT_STREQ(ata.errorText, "Aborted Command");
    // The abort is still recorded in ata at this point, so the cleared kind and text below must
    // come from IssueCommand itself. The task file loaded at the top is sent once more unchanged.
    Fresh();
    ports->Answer(ControlPort(0), {kReady});
    ports->Answer(CommandPort(0, kRegStatusCommand), {kReady});
    EXPECT_TRUE(ata.IssueCommand(0, CAta::NonData));
    EXPECT_EQ(ata.errorKind, CAta::KindNone);
    EXPECT_EQ(Field(ata), Padded(""));
}

}  // namespace
