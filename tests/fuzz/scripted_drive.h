// A scripted drive behind the platform interface, for tests that need exact
// register values: every command written to either channel is recorded with
// its task file (and the data it was sent), and answered by a reply the test
// chooses.  It models only what the command layer needs of a drive: status
// with BSY, DRDY, DSC, DRQ and ERR, the error and result registers, and PIO
// data phases of 512-byte blocks.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace test {

struct IssuedCommand {
    uint8_t channel = 0;
    uint8_t features = 0;
    uint8_t sectorCount = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t command = 0;
    std::vector<uint8_t> dataOut;  // what the host wrote in the data phase
    uint32_t dataInBytesRead = 0;  // how much of the offered data the host read
};

struct Reply {
    enum class Outcome { Ok, Error, Busy };
    Outcome outcome = Outcome::Ok;
    uint8_t error = 0;              // error register with Outcome::Error
    std::vector<uint8_t> dataIn;    // bytes offered for a data-in phase (whole sectors)
    uint32_t dataOutBytes = 0;      // bytes taken in a data-out phase
    // Result registers after the command: sector count, LBA low, mid, high,
    // device.  Without them the registers read back as written.
    std::optional<std::array<uint8_t, 5>> registers;

    static Reply Ok() { return Reply{}; }
    static Reply Data(std::vector<uint8_t> bytes) {
        Reply r;
        r.dataIn = std::move(bytes);
        return r;
    }
    static Reply Accept(uint32_t bytes) {
        Reply r;
        r.dataOutBytes = bytes;
        return r;
    }
    static Reply Fail(uint8_t errorRegister) {
        Reply r;
        r.outcome = Outcome::Error;
        r.error = errorRegister;
        return r;
    }
    static Reply Hang() {
        Reply r;
        r.outcome = Outcome::Busy;
        return r;
    }
};

class FakeDriveMachine : public platform::Backend {
public:
    FakeDriveMachine();
    ~FakeDriveMachine() override;

    // Answers every command; the default accepts everything without data.
    std::function<Reply(const IssuedCommand&)> onCommand;
    std::vector<IssuedCommand> commands;
    // Allocations that still succeed; negative: no limit.
    int allocationsLeft = -1;
    platform::BcdDate date{0x20, 0x26, 0x12, 0x16};
    platform::BcdTime time{0x09, 0x30, 0x45};
    std::deque<platform::KeyStroke> keys;
    // SRST pulses seen, per channel.
    int resets[2] = {0, 0};
    bool readyAfterReset = true;

    // A hung command's drive comes back (ready, no error), as after a reset.
    void ClearBusy(int channel);

    // The opcodes in the order they were sent.
    std::vector<uint8_t> Opcodes() const;

    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    uint16_t InWord(uint16_t port) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) override;
    bool KeyCheck(platform::KeyStroke* next) override;
    platform::KeyStroke KeyRead() override;
    uint32_t TickCount() override { return ++ticks_; }
    platform::BcdDate RtcDate() override { return date; }
    platform::BcdTime RtcTime() override { return time; }
    void DelayMs(uint32_t) override {}
    uint8_t GetVideoMode() override { return 3; }
    void SetVideoMode(uint8_t) override {}
    void SetCursorShape(uint8_t, uint8_t) override {}
    void SetCursorPosition(int, int) override {}
    uint8_t* TextMemory() override { return text_.data(); }
    void DosVersion(uint8_t* major, uint8_t* minor) override;
    uint8_t WindowsCheck() override { return 0; }
    void StandardOutput(const char*, size_t) override {}
    void* Allocate(size_t bytes) override;
    void Release(void* block) override;
    [[noreturn]] void Exit(int status) override;

private:
    struct Channel {
        uint8_t features = 0, sectorCount = 0, lbaLow = 0, lbaMid = 0, lbaHigh = 0;
        uint8_t device = 0xA0;
        uint8_t status = 0x50;
        uint8_t error = 0;
        std::vector<uint8_t> dataIn;
        uint32_t dataInPos = 0;
        uint32_t dataOutLeft = 0;
        int current = -1;  // index into commands
    };
    Channel* ChannelAt(uint16_t port, int* offset, bool* control);
    void StartCommand(int channel, uint8_t opcode);

    Channel channels_[2];
    uint32_t ticks_ = 0;
    std::array<uint8_t, platform::kTextMemoryBytes> text_{};
};

}  // namespace test
