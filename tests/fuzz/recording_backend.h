// A platform backend that hands every call on to a simulated machine and
// keeps, per ATA command, what the drive answered: the data it sent and the
// registers the program read afterwards.  The seed generator turns these
// answers into the fuzz harnesses' inputs.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sim/pc/machine.h"

namespace fuzz {

struct Answer {
    int channel = 0;
    uint8_t opcode = 0;
    uint8_t features = 0;
    uint8_t device = 0;
    std::vector<uint8_t> dataIn;   // what the drive sent
    std::vector<uint8_t> dataOut;  // what the program wrote
    // The last value read from each register after the command (index: port
    // offset 1 to 7): error, sector count, LBA low, mid, high, device, status.
    std::array<uint8_t, 8> registers{};
};

class RecordingBackend : public platform::Backend {
public:
    explicit RecordingBackend(sim::Machine& machine) : m_(machine) {}

    std::vector<Answer> answers;

    // The answers to `opcode` (and, unless negative, `features`) in order.
    std::vector<const Answer*> Find(uint8_t opcode, int features = -1) const;

    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    uint16_t InWord(uint16_t port) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) override;
    bool KeyCheck(platform::KeyStroke* next) override { return m_.KeyCheck(next); }
    platform::KeyStroke KeyRead() override { return m_.KeyRead(); }
    uint32_t TickCount() override { return m_.TickCount(); }
    platform::BcdDate RtcDate() override { return m_.RtcDate(); }
    platform::BcdTime RtcTime() override { return m_.RtcTime(); }
    void DelayMs(uint32_t milliseconds) override { m_.DelayMs(milliseconds); }
    uint8_t GetVideoMode() override { return m_.GetVideoMode(); }
    void SetVideoMode(uint8_t mode) override { m_.SetVideoMode(mode); }
    void SetCursorShape(uint8_t start, uint8_t end) override { m_.SetCursorShape(start, end); }
    void SetCursorPosition(int column, int row) override { m_.SetCursorPosition(column, row); }
    uint8_t* TextMemory() override { return m_.TextMemory(); }
    void DosVersion(uint8_t* major, uint8_t* minor) override { m_.DosVersion(major, minor); }
    uint8_t WindowsCheck() override { return m_.WindowsCheck(); }
    void StandardOutput(const char* text, size_t length) override { m_.StandardOutput(text, length); }
    void* Allocate(size_t bytes) override { return m_.Allocate(bytes); }
    void Release(void* block) override { m_.Release(block); }
    [[noreturn]] void Exit(int status) override {
        m_.Exit(status);
        std::abort();  // the machine's Exit does not return either
    }

private:
    // The channel of a command-block port and the port's offset, or -1.
    static int ChannelOf(uint16_t port, int* offset);
    Answer* Current(int channel);

    sim::Machine& m_;
    uint8_t features_[2] = {};
    uint8_t device_[2] = {};
    int current_[2] = {-1, -1};
};

}  // namespace fuzz
