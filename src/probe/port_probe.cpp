/*
 * Drives the ATA ports by polling and prints what the registers hold after each step. RunPortProbe
 * sets the order: the power-on state, a soft reset, IDENTIFY, commands near the end of the disk,
 * an empty channel, then SMART and the optional commands. Issue writes the registers and waits,
 * PrintRegisters reports them, and TransferBlocks moves the data of commands that ask for it. One
 * sector buffer is shared by these steps, so each data-in transfer overwrites what was there.
 */
#include "probe/port_probe.h"

#include <cstdint>

#include "ata/ata_registers.h"
#include "platform/format.h"
#include "platform/platform.h"

namespace probe {
namespace {

// The control port has two roles: read, it gives the alternate status, which does not acknowledge
// an interrupt; written, it takes the device control bits for reset and interrupt masking.
struct Channel {
    uint16_t base;
    uint16_t control;
};

constexpr Channel kPrimary = {ata::CommandPort(0, 0), ata::ControlPort(0)};
constexpr Channel kSecondary = {ata::CommandPort(1, 0), ata::ControlPort(1)};

using ata::kRegData;
using ata::kRegDevice;
using ata::kRegLbaHigh;
using ata::kRegLbaLow;
using ata::kRegLbaMid;
using ata::kRegSectorCount;
using ata::kStatusBsy;
using ata::kStatusDrq;
constexpr uint16_t kRegError = ata::kRegErrorFeatures;
constexpr uint16_t kRegStatus = ata::kRegStatusCommand;

constexpr uint8_t kSelectDevice0 = ata::kDeviceLbaBase;
constexpr uint8_t kSelectDevice1 = ata::kDeviceLbaBase | ata::kDeviceSlave;
// With interrupts masked (nIEN): the probe polls.
constexpr uint8_t kControlInterruptsOff = 0x02;
constexpr uint8_t kControlSrst = ata::kControlSrst | kControlInterruptsOff;
constexpr uint8_t kControlNone = kControlInterruptsOff;

constexpr uint8_t kCmdReadSectors = 0x20;
constexpr uint8_t kCmdReadVerify = 0x40;
constexpr uint8_t kCmdReserved = 0x55;  // no device implements it
constexpr uint8_t kCmdSeek = 0x70;
constexpr uint8_t kCmdDiagnostic = 0x90;
constexpr uint8_t kCmdReadBuffer = 0xE4;
constexpr uint8_t kCmdWriteBuffer = 0xE8;
constexpr uint8_t kCmdVendorSense = 0xFB;
constexpr uint8_t kSmartEnable = 0xD8;
constexpr uint8_t kSmartReturnStatus = 0xDA;
constexpr uint8_t kSmartKeyMid = 0x4F;
constexpr uint8_t kSmartKeyHigh = 0xC2;

constexpr uint32_t kWordsPerSector = ata::kSectorBytes / 2;
constexpr uint32_t kBusyLimitTicks = 37;  // 2 seconds

// The device may take up to 400 ns to show BSY after a write: four reads
// of the alternate status pass that time on any bus.
void Settle(const Channel& channel) {
    for (int i = 0; i < 4; ++i) platform::InByte(channel.control);
}

// Polls `port` until `mask` reads clear; false after kBusyLimitTicks.
bool WaitClear(uint16_t port, uint8_t mask) {
    const uint32_t start = platform::BiosTickCount();
    while (platform::InByte(port) & mask) {
        uint32_t now = platform::BiosTickCount();
        // The counter restarts at midnight, so a wait begun at tick 1573030 and read at tick 5
        // becomes 1573045 - 1573030 = 15 ticks instead of a huge unsigned difference.
        if (now < start) now += platform::kTicksPerDay;  // midnight passed
        if (now - start > kBusyLimitTicks) return false;
    }
    return true;
}

bool WaitNotBusy(const Channel& channel) { return WaitClear(channel.control, kStatusBsy); }

// The registers as the operation left them; status last, as reading it
// acknowledges the device's interrupt.
void PrintRegisters(const char* operation, const Channel& channel) {
    const uint8_t alternate = platform::InByte(channel.control);
    const uint8_t error = platform::InByte(channel.base + kRegError);
    const uint8_t count = platform::InByte(channel.base + kRegSectorCount);
    const uint8_t low = platform::InByte(channel.base + kRegLbaLow);
    const uint8_t mid = platform::InByte(channel.base + kRegLbaMid);
    const uint8_t high = platform::InByte(channel.base + kRegLbaHigh);
    const uint8_t device = platform::InByte(channel.base + kRegDevice);
    const uint8_t status = platform::InByte(channel.base + kRegStatus);
    platform::DosPrint(
        "probe %-30s alt %02X error %02X count %02X lba %02X %02X %02X device %02X status %02X\n",
        operation, alternate, error, count, high, mid, low, device, status);
}

void Select(const Channel& channel, uint8_t device) {
    platform::OutByte(channel.base + kRegDevice, device);
    Settle(channel);
}

// Only bits 27-0 of lba reach the drive; a count of 0 asks the read and verify commands for 256
// sectors, not none.
struct Command {
    uint8_t opcode;
    uint32_t lba;
    uint8_t count;
    uint8_t features;
};

// Writes the task file and the command for device 0, then waits for BSY to
// clear (a time-out is a line of its own).
void Issue(const Channel& channel, const Command& command) {
    Select(channel, kSelectDevice0 | ((command.lba >> 24) & 0x0F));
    WaitNotBusy(channel);
    platform::OutByte(channel.base + kRegError, command.features);
    platform::OutByte(channel.base + kRegSectorCount, command.count);
    platform::OutByte(channel.base + kRegLbaLow, static_cast<uint8_t>(command.lba));
    platform::OutByte(channel.base + kRegLbaMid, static_cast<uint8_t>(command.lba >> 8));
    platform::OutByte(channel.base + kRegLbaHigh, static_cast<uint8_t>(command.lba >> 16));
    // Written a second time because a busy device ignores task file writes, so the one in Select
    // may have been lost. For LBA 1234567h the low nibble here is 1, and the high, mid and low
    // registers hold 23h, 45h and 67h.
    platform::OutByte(channel.base + kRegDevice,
                      static_cast<uint8_t>(kSelectDevice0 | ((command.lba >> 24) & 0x0F)));
    platform::OutByte(channel.base + kRegStatus, command.opcode);
    Settle(channel);
    if (!WaitNotBusy(channel)) platform::DosPrint("probe busy after command %02X\n", command.opcode);
}

bool DataRequested(const Channel& channel) {
    return (platform::InByte(channel.control) & kStatusDrq) != 0;
}

// Moves one sector each way while the device asks for data, printing the
// registers after each block; at most `blocks` blocks.
void TransferBlocks(const char* operation, const Channel& channel, bool in, int blocks,
                    uint16_t* sector) {
    // DRQ is checked before each block, so a command that ends early with an error stops the loop
    // and leaves the sector buffer alone. On reads a second block replaces the first.
    for (int block = 1; block <= blocks && DataRequested(channel); ++block) {
        for (uint32_t i = 0; i < kWordsPerSector; ++i) {
            if (in) {
                sector[i] = platform::InWord(channel.base + kRegData);
            } else {
                platform::OutWord(channel.base + kRegData, sector[i]);
            }
        }
        Settle(channel);
        WaitNotBusy(channel);
        char name[40];
        platform::Format(name, sizeof name, "%s block %d", operation, block);
        PrintRegisters(name, channel);
    }
}

// Prints before any data moves, so a data command's line can still show DRQ set; TransferBlocks
// then prints again after each block.
void IssueAndPrint(const char* operation, const Command& command) {
    Issue(kPrimary, command);
    PrintRegisters(operation, kPrimary);
}

void SoftReset(const Channel& channel) {
    platform::OutByte(channel.control, kControlSrst);
    platform::Machine().DelayMs(1);
    platform::OutByte(channel.control, kControlNone);
    platform::Machine().DelayMs(2);
    // The reset selects device 0.  QEMU carries it out a moment after the
    // control write, later still on a busy host, and until then a device 1
    // that is not there reads as idle and writes to the task file are
    // ignored: wait for the device register to show device 0 first.
    if (!WaitClear(channel.base + kRegDevice, ata::kDeviceSlave))
        platform::DosPrint("probe device 1 still selected after SRST\n");
    if (!WaitNotBusy(channel)) platform::DosPrint("probe busy after SRST\n");
}

// IDENTIFY words as text: two characters a word, high byte first.
void PrintIdentifyText(const char* name, const uint16_t* words, int first, int count) {
    char text[41] = {};
    // The bound stops at 20 words, filling text[0] to text[39] and leaving text[40] as the
    // terminator. A word of 4142h comes out as "AB".
    for (int i = 0; i < count && 2 * i + 1 < static_cast<int>(sizeof text); ++i) {
        text[2 * i] = static_cast<char>(words[first + i] >> 8);
        text[2 * i + 1] = static_cast<char>(words[first + i]);
    }
    platform::DosPrint("probe identify %-8s \"%s\"\n", name, text);
}

// Returns the 28-bit capacity, or 0 when the drive offers no data; RunPortProbe then leaves out
// the commands that need a capacity.
uint32_t Identify(uint16_t* words) {
    IssueAndPrint("identify", {ata::kCmdIdentify, 0, 0, 0});
    if (!DataRequested(kPrimary)) return 0;
    TransferBlocks("identify", kPrimary, true, 1, words);
    PrintIdentifyText("model", words, 27, 20);
    PrintIdentifyText("serial", words, 10, 10);
    PrintIdentifyText("firmware", words, 23, 4);
    const uint32_t sectors = words[60] | static_cast<uint32_t>(words[61]) << 16;
    platform::DosPrint("probe identify sectors %u lba %u\n", static_cast<unsigned>(sectors),
                       static_cast<unsigned>((words[49] >> 9) & 1));
    return sectors;
}

// Needs sectors above 0, as sectors - 1 would wrap otherwise. With 1000 sectors the last valid LBA
// is 999, so the tests aim at 999, 1000 and 2000.
void MediaCommandsAtTheEnd(uint32_t sectors, uint16_t* sector) {
    IssueAndPrint("read verify 256 at 0", {kCmdReadVerify, 0, 0, 0});
    IssueAndPrint("read verify last sector", {kCmdReadVerify, sectors - 1, 1, 0});
    IssueAndPrint("read verify at capacity", {kCmdReadVerify, sectors, 1, 0});
    IssueAndPrint("read verify beyond capacity", {kCmdReadVerify, sectors + 1000, 1, 0});
    IssueAndPrint("seek last sector", {kCmdSeek, sectors - 1, 0, 0});
    IssueAndPrint("seek at capacity", {kCmdSeek, sectors, 0, 0});
    IssueAndPrint("seek beyond capacity", {kCmdSeek, sectors + 1000, 0, 0});
    // Asks for one sector that exists and one past the end, so the drive can deliver the first
    // block and fail on the second.
    IssueAndPrint("read sectors over the end", {kCmdReadSectors, sectors - 1, 2, 0});
    TransferBlocks("read sectors over the end", kPrimary, true, 2, sector);
    platform::DosPrint("probe data port without DRQ %04X\n",
                       platform::InWord(kPrimary.base + kRegData));
}

void EmptyChannelAndAbsentDevice() {
    PrintRegisters("empty channel", kSecondary);
    Select(kSecondary, kSelectDevice0);
    PrintRegisters("empty channel device 0", kSecondary);
    platform::DosPrint("probe empty channel data %04X\n",
                       platform::InWord(kSecondary.base + kRegData));
    Select(kPrimary, kSelectDevice1);
    PrintRegisters("device 1 absent, selected", kPrimary);
    // Puts device 0 back, so that later register reads on this channel do not address the absent
    // device.
    Select(kPrimary, kSelectDevice0);
}

// The write buffer command sends whatever the earlier steps left in sector, and read buffer can
// then overwrite it. Only the registers are printed, not the data.
void OptionalCommands(uint16_t* sector) {
    IssueAndPrint("write buffer", {kCmdWriteBuffer, 0, 1, 0});
    TransferBlocks("write buffer", kPrimary, false, 1, sector);
    IssueAndPrint("read buffer", {kCmdReadBuffer, 0, 1, 0});
    TransferBlocks("read buffer", kPrimary, true, 1, sector);
    IssueAndPrint("vendor sense", {kCmdVendorSense, 0, 1, 0});
    TransferBlocks("vendor sense", kPrimary, true, 1, sector);
}

}  // namespace

void RunPortProbe() {
    static uint16_t sector[kWordsPerSector];
    // Comes before any write to the ports, since the first Select would already change the device
    // register.
    PrintRegisters("power-on", kPrimary);

    // Device 1 is selected on purpose: the line after the reset shows whether SRST brought device
    // 0 back.
    Select(kPrimary, kSelectDevice1);
    SoftReset(kPrimary);
    PrintRegisters("srst with device 1 selected", kPrimary);
    Select(kPrimary, kSelectDevice0);
    PrintRegisters("srst device 0", kPrimary);

    const uint32_t sectors = Identify(sector);
    IssueAndPrint("reserved opcode", {kCmdReserved, 0, 1, 0});
    IssueAndPrint("read verify after abort", {kCmdReadVerify, 0, 1, 0});
    if (sectors != 0) MediaCommandsAtTheEnd(sectors, sector);

    EmptyChannelAndAbsentDevice();
    IssueAndPrint("execute device diagnostic", {kCmdDiagnostic, 0, 0, 0});
    // The key is packed as LBA C24F00h, which Issue splits into C2h for the high register and 4Fh
    // for mid.
    IssueAndPrint("smart enable", {ata::kCmdSmart, kSmartKeyHigh << 16 | kSmartKeyMid << 8, 0,
                                   kSmartEnable});
    // The drive's verdict comes back in the LBA mid and high registers, so it is read from the lba
    // column of this line.
    IssueAndPrint("smart return status", {ata::kCmdSmart, kSmartKeyHigh << 16 | kSmartKeyMid << 8, 0,
                                          kSmartReturnStatus});
    OptionalCommands(sector);
    platform::DosPrint("probe end\n");
}

}  // namespace probe
