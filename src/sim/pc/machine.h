// The simulated PC behind the platform interface: two ATA channels at the
// legacy ports, colour text memory, the BIOS keyboard buffer, the clock with
// its tick counter and RTC, and the DOS services.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "sim/core/clock.h"
#include "sim/drive/ata_channel.h"
#include "sim/drive/ata_drive.h"
#include "sim/drive/device_request.h"
#include "sim/pc/keyboard.h"
#include "sim/pc/machine_config.h"

namespace sim {

// Thrown by Exit(): the program ended with this status.
struct MachineExit {
    int status;
};

// Thrown by KeyRead() when the program waits for a key and none will come.
struct KeysExhausted {};

struct MachineOptions {
    DeviceFactory deviceFactory;  // empty: no real drives in this program
};

// What one access costs in machine time.
constexpr uint64_t kPortAccessNs = 400;  // an ISA I/O cycle
constexpr uint64_t kDataWordNs = 120;    // PIO mode 4 cycle on the data port
constexpr uint64_t kBiosCallNs = 2 * kNsPerUs;

class Machine : public platform::Backend {
public:
    explicit Machine(const MachineConfig& config, const MachineOptions& options = {});
    ~Machine() override;

    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    uint16_t InWord(uint16_t port) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    bool KeyCheck(platform::KeyStroke* next) override;
    platform::KeyStroke KeyRead() override;

    uint32_t TickCount() override;
    platform::BcdDate RtcDate() override;
    platform::BcdTime RtcTime() override;
    void DelayMs(uint32_t milliseconds) override;

    uint8_t GetVideoMode() override { return videoMode_; }
    void SetVideoMode(uint8_t mode) override;
    void SetCursorShape(uint8_t startLine, uint8_t endLine) override;
    void SetCursorPosition(int column, int row) override;
    uint8_t* TextMemory() override { return text_.data(); }

    void DosVersion(uint8_t* major, uint8_t* minor) override;
    uint8_t WindowsCheck() override;
    void StandardOutput(const char* text, size_t length) override;
    void* Allocate(size_t bytes) override;
    void Release(void* block) override;
    [[noreturn]] void Exit(int status) override;

    // For the front ends and tests.
    const MachineConfig& Config() const { return config_; }
    // Empty, or why a position that names a real drive could not be set up
    // ("drives[0].device: ..."); the position is then empty.  A front end
    // refuses to run such a machine.
    const std::string& StartError() const { return startError_; }
    Clock& GetClock() { return clock_; }
    Keyboard& GetKeyboard() { return keyboard_; }
    AtaChannel& Channel(int index) { return channels_[index]; }
    // The drive at position 0..3, null when the position is empty.
    AtaDrive* DriveAt(int position) { return drives_[position]; }
    // Every command the host issued to any drive and every software reset,
    // oldest first (command_trace.h); ClearTrace() empties it.
    std::span<const TraceEntry> Trace() const { return trace_.Entries(); }
    void ClearTrace() { trace_.Clear(); }
    // Entries the trace let go to stay within its capacity.
    uint64_t TraceDropped() const { return trace_.Dropped(); }
    // The trace keeps up to `entries` from now on (a test reading every
    // command of a whole-drive scan asks for more than the default).
    void SetTraceCapacity(size_t entries) { trace_.SetCapacity(entries); }
    // Whether the trace stores entries (it does unless turned off: a
    // program that reads it through a watcher alone keeps none).
    void KeepTrace(bool keep) { trace_.Keep(keep); }
    // Called with each command's entry as it starts, before the drive acts
    // on it; an empty observer stops the calls.
    void ObserveCommands(CommandTrace::Observer observer) { trace_.Observe(std::move(observer)); }
    // Shows what crosses the channels to `watcher` (command_trace.h), null
    // stops it; independent of what the trace keeps.
    void WatchCommands(CommandObserver* watcher) { trace_.Watch(watcher); }
    // Protocol violations and broken model invariants of both channels.
    std::vector<std::string> ProtocolViolations() const;
    const std::string& StandardOutputText() const { return stdout_; }
    bool CursorVisible() const { return (cursorStart_ & 0x20) == 0; }
    int CursorColumn() const { return cursorColumn_; }
    int CursorRow() const { return cursorRow_; }
    uint64_t BytesAllocated() const { return allocated_; }

    // Called by KeyRead when the buffer is empty: put a key into the buffer
    // (and return true), or return false when no key will ever come.
    std::function<bool(Machine&)> onKeyWait;

private:
    AtaChannel* ChannelAt(uint16_t port, uint8_t* offset, bool* control);
    void AttachDrive(size_t index, const MachineOptions& options);

    MachineConfig config_;
    Clock clock_;
    Keyboard keyboard_;
    CommandTrace trace_;
    std::array<AtaChannel, 2> channels_;  // in place: every port access reaches one
    std::array<AtaDrive*, 4> drives_{};  // the simulated drives the channels hold
    std::array<uint8_t, platform::kTextMemoryBytes> text_{};
    uint8_t videoMode_;
    uint8_t cursorStart_ = 6;
    uint8_t cursorEnd_ = 7;
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    std::string stdout_;
    std::string startError_;
    uint64_t allocated_ = 0;
    std::unordered_map<void*, size_t> blocks_;
};

}  // namespace sim
