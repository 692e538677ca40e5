/*
 * Carries out the program's port, keyboard, clock, screen and memory calls on a simulated PC. Port
 * calls are routed by ChannelAt to one of two ATA channels, whose drives the constructor attaches
 * from the configuration. One clock is shared by the channels, the key script and the BIOS calls;
 * port and BIOS time calls advance it before they look at any state, so events due by then count.
 * Running out of keys and leaving the program are both reported by exceptions.
 */
#include "sim/pc/machine.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "sim/core/file_checks.h"
#include "sim/drive/ata_registers.h"

namespace sim {
namespace {

constexpr uint8_t kOpenBus = 0xFF;
constexpr uint8_t kWindowsEnhancedMode = 0x04;  // AL: major version of Windows
// Looking for a key costs time, so a program that polls in a loop still moves the clock towards
// the next timed key.
constexpr uint64_t kKeyCheckNs = 5 * kNsPerUs;

Clock MakeClock(const MachineConfig& config) {
    int64_t day = 0;
    uint64_t second = 0;
    // A start time that does not parse is replaced by a fixed one instead of stopping the machine.
    if (!Clock::ParseStartTime(config.startTime, &day, &second)) {
        Clock::ParseStartTime("2026-12-16 09:00:00", &day, &second);
    }
    return Clock(day, second, config.realTime);
}

}  // namespace

Machine::Machine(const MachineConfig& config, const MachineOptions& options)
    : config_(config),
      clock_(MakeClock(config)),
      channels_{{AtaChannel(clock_, 0, config_.emptyChannel),
                 AtaChannel(clock_, 1, config_.emptyChannel)}},
      videoMode_(config.videoMode) {
    for (AtaChannel& channel : channels_) channel.SetTrace(&trace_);
    for (size_t i = 0; i < config_.drives.size(); ++i) AttachDrive(i, options);
    // A channel whose drives keep the selection across SRST keeps it.
    for (const DriveConfig& drive : config_.drives) {
        // Only simulated drives are asked. One drive with the setting is enough for its whole
        // channel, since the loop never switches it back.
        if (drive.device.empty() && !drive.behaviour.resetSelectsDevice0) {
            channels_[drive.position / 2].SetResetSelectsDevice0(false);
        }
        if (drive.device.empty() && drive.behaviour.emptyPosition == EmptyPosition::Own) {
            channels_[drive.position / 2].SetEmptyPositionKeepsRegisters(true);
        }
    }
    for (size_t i = 0; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 0x07;
    }
}

// The position gives channel and device: 3 / 2 = 1 and 3 % 2 = 1, the second device of the second
// channel. A real drive that cannot be opened does not throw; the first such failure stays in
// startError_ and the other drives are still attached.
void Machine::AttachDrive(size_t index, const MachineOptions& options) {
    const DriveConfig& drive = config_.drives[index];
    AtaChannel& channel = channels_[drive.position / 2];
    const int device = drive.position % 2;
    if (drive.device.empty()) {
        auto simulated = std::make_unique<AtaDrive>(clock_, drive, channel.Label(device),
                                                    channel.ViolationLog());
        // The channel takes ownership on the next line, so the plain pointer is saved first. Real
        // drives leave their drives_ entry unset.
        drives_[drive.position] = simulated.get();
        channel.Attach(device, std::move(simulated));
        return;
    }
    const std::string field = "drives[" + std::to_string(index) + "].device: ";
    if (!options.deviceFactory) {
        if (startError_.empty()) startError_ = field + NameForMessage(drive.device) + ": this program cannot use real drives";
        return;
    }
    std::string reason;
    std::unique_ptr<ChannelDevice> opened = options.deviceFactory(
        DeviceRequest{drive.position, drive.device, &clock_, channel.Label(device), channel.ViolationLog()},
        &reason);
    if (opened) {
        // Asked for only once a real device has opened; a machine of simulated drives alone keeps
        // the clock mode of its configuration.
        clock_.KeepUpWithWall();
        channel.Attach(device, std::move(opened));
    } else if (startError_.empty()) {
        startError_ = field + NameForMessage(drive.device) + ": " + reason;
    }
}

// Grouped by channel: the entries of the first channel come before those of the second, whatever
// their order in time.
std::vector<std::string> Machine::ProtocolViolations() const {
    std::vector<std::string> all;
    for (const auto& channel : channels_) {
        all.insert(all.end(), channel.Violations().begin(), channel.Violations().end());
    }
    return all;
}

// Frees the blocks that the program never released itself.
Machine::~Machine() {
    for (auto& block : blocks_) std::free(block.first);
}

AtaChannel* Machine::ChannelAt(uint16_t port, uint8_t* offset, bool* control) {
    const int channel = ata::ChannelOfPort(port, offset, control);
    return channel < 0 ? nullptr : &channels_[channel];
}

uint8_t Machine::InByte(uint16_t port) {
    clock_.Advance(kPortAccessNs);
    uint8_t offset = 0;
    bool control = false;
    AtaChannel* channel = ChannelAt(port, &offset, &control);
    if (channel == nullptr) return kOpenBus;
    if (control) return channel->ReadAlternateStatus();
    if (offset == 0) return static_cast<uint8_t>(channel->ReadData());
    return channel->ReadRegister(offset);
}

void Machine::OutByte(uint16_t port, uint8_t value) {
    clock_.Advance(kPortAccessNs);
    uint8_t offset = 0;
    bool control = false;
    AtaChannel* channel = ChannelAt(port, &offset, &control);
    if (channel == nullptr) return;
    if (control) {
        channel->WriteDeviceControl(value);
    } else if (offset == 0) {
        channel->WriteData(value);
    } else {
        channel->WriteRegister(offset, value);
    }
}

uint16_t Machine::InWord(uint16_t port) {
    uint8_t offset = 0;
    bool control = false;
    AtaChannel* channel = ChannelAt(port, &offset, &control);
    // Decided before the clock moves, because a data word costs one kDataWordNs while the other
    // path pays kPortAccessNs for each of its two bytes.
    if (channel != nullptr && !control && offset == 0) {
        clock_.Advance(kDataWordNs);
        return channel->ReadData();
    }
    // A word access elsewhere is two byte accesses, low port first.
    uint8_t low = InByte(port);
    return static_cast<uint16_t>(low | (InByte(static_cast<uint16_t>(port + 1)) << 8));
}

void Machine::OutWord(uint16_t port, uint16_t value) {
    uint8_t offset = 0;
    bool control = false;
    AtaChannel* channel = ChannelAt(port, &offset, &control);
    if (channel != nullptr && !control && offset == 0) {
        clock_.Advance(kDataWordNs);
        channel->WriteData(value);
        return;
    }
    OutByte(port, static_cast<uint8_t>(value));
    OutByte(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// A 32-bit access to the data port moves two 16-bit words, low word first.
// The words of a drive's data-in block move in one copy as long as no event
// of the clock falls among them; the clock ends where it would word by word.
void Machine::InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    // The words are copied into dest as bytes, low word first, which forms the right 32-bit values
    // only on a little-endian host.
    static_assert(std::endian::native == std::endian::little);
    uint8_t offset = 0;
    bool control = false;
    AtaChannel* channel = ChannelAt(port, &offset, &control);
    const bool dataPort = channel != nullptr && !control && offset == 0;
    auto* bytes = reinterpret_cast<uint8_t*>(dest);
    for (size_t words = size_t{count} * 2; words > 0;) {
        size_t run = dataPort ? std::min(words, channel->DataWordsReady()) : 0;
        // Limits the copy to whole words that fit before the next clock event. With 256 words
        // wanted and ready and room for 100, the first round copies 100, the next takes one
        // through InWord and so passes the event, and the remaining 155 can again go in one copy.
        run = std::min<uint64_t>(run, (clock_.QuietUntil() - clock_.Now()) / kDataWordNs);
        // Also the path for ports other than the data port. Taking one word here guarantees
        // progress, so the loop ends.
        if (run == 0) {
            const uint16_t word = InWord(port);
            std::memcpy(bytes, &word, 2);
            run = 1;
        } else {
            clock_.Advance(run * kDataWordNs);
            channel->ReadDataWords(bytes, run);
        }
        bytes += run * 2;
        words -= run;
    }
}

// Writes have no block path: each word goes through OutWord with its own clock step.
void Machine::OutDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        OutWord(port, static_cast<uint16_t>(src[i]));
        OutWord(port, static_cast<uint16_t>(src[i] >> 16));
    }
}

// Only looks: the keystroke stays in the buffer for KeyRead. `next` may be null, and is left
// untouched when no key is there.
bool Machine::KeyCheck(platform::KeyStroke* next) {
    clock_.Advance(kKeyCheckNs);
    if (keyboard_.Empty()) return false;
    if (next != nullptr) *next = keyboard_.Front();
    return true;
}

platform::KeyStroke Machine::KeyRead() {
    clock_.Advance(kBiosCallNs);
    // The hook returns true when it has done something that may have brought a key, so the buffer
    // is tested again. With no hook, or one that returns false, no key can come and the wait ends
    // by exception instead of hanging.
    while (keyboard_.Empty()) {
        if (!onKeyWait || !onKeyWait(*this)) throw KeysExhausted{};
    }
    return keyboard_.Pop();
}

uint32_t Machine::TickCount() {
    clock_.Advance(kBiosCallNs);
    return clock_.TickCount();
}

platform::BcdDate Machine::RtcDate() {
    clock_.Advance(kBiosCallNs);
    return clock_.RtcDate();
}

platform::BcdTime Machine::RtcTime() {
    clock_.Advance(kBiosCallNs);
    return clock_.RtcTime();
}

void Machine::DelayMs(uint32_t milliseconds) { clock_.Advance(milliseconds * kNsPerMs); }

// Setting a text mode clears the screen and homes the cursor, as the BIOS does.
void Machine::SetVideoMode(uint8_t mode) {
    videoMode_ = mode;
    for (size_t i = 0; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 0x07;
    }
    // The console position is kept apart from the machine's cursor, so both are sent home.
    console.column = 1;
    console.row = 1;
    SetCursorPosition(1, 1);
}

void Machine::SetCursorShape(uint8_t startLine, uint8_t endLine) {
    cursorStart_ = startLine;
    cursorEnd_ = endLine;
}

void Machine::SetCursorPosition(int column, int row) {
    cursorColumn_ = column;
    cursorRow_ = row;
}

void Machine::DosVersion(uint8_t* major, uint8_t* minor) {
    *major = config_.dosMajor;
    *minor = config_.dosMinor;
}

uint8_t Machine::WindowsCheck() { return config_.windows ? kWindowsEnhancedMode : 0; }

void Machine::StandardOutput(const char* text, size_t length) {
    stdout_.append(text, length);
    platform::console::Teletype(text, length);
}

void* Machine::Allocate(size_t bytes) {
    // The budget covers all live blocks together: with a limit of 524288 and 500000 in use, 24288
    // more bytes are granted and 24289 are refused. A request for zero bytes gives null.
    if (bytes == 0 || allocated_ + bytes > config_.memoryBytes) return nullptr;
    void* block = std::malloc(bytes);
    if (block == nullptr) return nullptr;
    std::memset(block, 0xCC, bytes);  // DOS hands out memory as it was left
    blocks_[block] = bytes;
    allocated_ += bytes;
    return block;
}

void Machine::Release(void* block) {
    auto found = blocks_.find(block);
    // Null, an unknown pointer or a block already released is ignored, so the budget is given back
    // once per block.
    if (found == blocks_.end()) return;
    allocated_ -= found->second;
    blocks_.erase(found);
    std::free(block);
}

// Throwing unwinds the program's own calls up to whoever catches MachineExit, so control does not
// return to the caller.
void Machine::Exit(int status) { throw MachineExit{status}; }

}  // namespace sim
