// A platform backend for tests of the command layer: it answers port reads
// from short scripts, records every port access in order, runs a tick
// counter that moves by a fixed step per reading, and hands out memory with
// guard bytes on both sides so a write outside a block is seen.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ata/ata_registers.h"
#include "platform/platform.h"

namespace test {

class ScriptedPorts : public platform::Backend {
public:
    // Installs itself as the machine; the destructor uninstalls it.
    ScriptedPorts();
    ~ScriptedPorts() override;

    // Values a byte port answers in turn; the last one keeps answering.
    // Ports without a script answer 00h.
    void Answer(uint16_t port, std::vector<uint8_t> values);
    // Words the data port answers to 16-bit reads, in turn (then 0000h).
    void AnswerWords(std::vector<uint16_t> words) { words_.assign(words.begin(), words.end()); }
    // A device on `channel` with `blocks` sectors to hand over: its status and
    // alternate status read ready with DRQ while any remain, ready without
    // DRQ afterwards; each 128-doubleword string read takes one.
    void OfferDataBlocks(uint8_t channel, uint32_t blocks);
    uint32_t BlocksLeft() const { return offeredBlocks_; }
    // Tick readings: `script` first, then each reading `step` more than the
    // last, wrapping to 0 at midnight as the BIOS counter does.
    void Ticks(std::vector<uint32_t> script, uint32_t step);

    // The accesses so far, one line each ("in 3F6", "out 1F7=EC",
    // "insd 1F0 x128", "delay 1"); tick readings are not listed.
    const std::vector<std::string>& Trace() const { return trace_; }
    // Only the byte writes, as "1F6=A0".
    std::vector<std::string> ByteWrites() const;
    size_t Count(const std::string& line) const;
    uint32_t LastTick() const { return lastTick_; }
    uint32_t TickReadings() const { return tickReadings_; }
    // Everything written with 32-bit string output, as bytes.
    const std::vector<uint8_t>& BytesOut() const { return bytesOut_; }

    // Memory: `budget` bytes in all may be handed out.
    void SetMemoryBudget(size_t budget) { budget_ = budget; }
    size_t LiveBlocks() const { return blocks_.size(); }
    bool GuardsIntact() const;

    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    uint16_t InWord(uint16_t port) override;
    void OutWord(uint16_t port, uint16_t value) override;
    // Data-in blocks carry byte k of the phase as (k + 1) & FFh.
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    bool KeyCheck(platform::KeyStroke*) override { return false; }
    platform::KeyStroke KeyRead() override;
    uint32_t TickCount() override;
    platform::BcdDate RtcDate() override { return {}; }
    platform::BcdTime RtcTime() override { return {}; }
    void DelayMs(uint32_t milliseconds) override;
    uint8_t GetVideoMode() override { return 3; }
    void SetVideoMode(uint8_t) override {}
    void SetCursorShape(uint8_t, uint8_t) override {}
    void SetCursorPosition(int, int) override {}
    uint8_t* TextMemory() override { return text_; }
    void DosVersion(uint8_t* major, uint8_t* minor) override;
    uint8_t WindowsCheck() override { return 0; }
    void StandardOutput(const char*, size_t) override {}
    void* Allocate(size_t bytes) override;
    void Release(void* block) override;
    [[noreturn]] void Exit(int status) override;

private:
    void Record(std::string line);

    std::map<uint16_t, std::deque<uint8_t>> answers_;
    std::deque<uint16_t> words_;
    bool offering_ = false;
    uint16_t offerStatusPort_ = 0;
    uint16_t offerControlPort_ = 0;
    uint32_t offeredBlocks_ = 0;
    std::deque<uint32_t> tickScript_;
    uint32_t tickStep_ = 0;
    uint32_t lastTick_ = 0;
    uint32_t tickReadings_ = 0;
    uint32_t dataInBytes_ = 0;
    std::vector<std::string> trace_;
    std::vector<uint8_t> bytesOut_;
    size_t budget_ = 1 << 20;
    size_t used_ = 0;
    std::map<uint8_t*, size_t> blocks_;  // user pointer -> size
    uint8_t text_[platform::kTextMemoryBytes] = {};
};

}  // namespace test
