#include "platform/pc/keyboard.h"

#include "platform/pc/ports.h"

namespace pc {
namespace {

constexpr uint16_t kData = 0x60;
constexpr uint16_t kStatus = 0x64;   // read
constexpr uint16_t kCommand = 0x64;  // write

constexpr uint8_t kOutputFull = 0x01;
constexpr uint8_t kInputFull = 0x02;
constexpr uint8_t kFromMouse = 0x20;
// Port 64h with no controller behind it floats high: every bit set, which
// also reads as "output full".
constexpr uint8_t kNoController = 0xFF;

constexpr uint8_t kCmdReadConfig = 0x20;
constexpr uint8_t kCmdWriteConfig = 0x60;
constexpr uint8_t kCmdDisableMouse = 0xA7;
constexpr uint8_t kCmdDisableKeyboard = 0xAD;
constexpr uint8_t kCmdEnableKeyboard = 0xAE;

constexpr uint8_t kConfigKeyboardIrq = 0x01;
constexpr uint8_t kConfigMouseIrq = 0x02;
constexpr uint8_t kConfigKeyboardClockOff = 0x10;
constexpr uint8_t kConfigMouseClockOff = 0x20;
constexpr uint8_t kConfigTranslate = 0x40;

// Bounds for a controller that does not answer (or is not there).
constexpr int kControllerPolls = 100000;
constexpr int kFlushLimit = 64;
// Bytes taken per poll: more than one keystroke's worth (a Pause key sends
// six), and a bound for a controller that claims data for ever.
constexpr int kBytesPerPoll = 16;

void WaitInputEmpty() {
    for (int i = 0; i < kControllerPolls && (Inb(kStatus) & kInputFull); ++i) {
    }
}

bool WaitOutputFull() {
    for (int i = 0; i < kControllerPolls; ++i) {
        if (Inb(kStatus) & kOutputFull) return true;
    }
    return false;
}

void SendCommand(uint8_t command) {
    WaitInputEmpty();
    Outb(kCommand, command);
}

void Flush() {
    for (int i = 0; i < kFlushLimit && (Inb(kStatus) & kOutputFull); ++i) Inb(kData);
}

}  // namespace

void Keyboard::Init() {
    present_ = Inb(kStatus) != kNoController;
    if (!present_) return;
    SendCommand(kCmdDisableKeyboard);
    SendCommand(kCmdDisableMouse);
    Flush();
    SendCommand(kCmdReadConfig);
    uint8_t config = WaitOutputFull() ? Inb(kData) : 0;
    // Keys typed while the firmware set the controller up can leave it
    // untranslated; the map below expects set 1, so translation is forced on.
    config |= kConfigTranslate | kConfigMouseClockOff;
    config &= static_cast<uint8_t>(~(kConfigKeyboardIrq | kConfigMouseIrq | kConfigKeyboardClockOff));
    SendCommand(kCmdWriteConfig);
    WaitInputEmpty();
    Outb(kData, config);
    SendCommand(kCmdEnableKeyboard);
    Flush();
}

void Keyboard::Poll() {
    for (int i = 0; i < kBytesPerPoll; ++i) {
        const uint8_t status = Inb(kStatus);
        if (status == kNoController || !(status & kOutputFull)) return;
        const uint8_t code = Inb(kData);
        if (status & kFromMouse) continue;
        platform::KeyStroke key;
        if (TranslateScanCode(state_, code, &key)) Push(key);
    }
}

void Keyboard::Push(platform::KeyStroke key) {
    const int next = (tail_ + 1) % (kCapacity + 1);
    if (next == head_) return;  // full: the BIOS drops the keystroke too
    ring_[tail_] = key;
    tail_ = next;
}

void Keyboard::Discard() {
    Poll();
    head_ = tail_;
}

bool Keyboard::Take(platform::KeyStroke* key) {
    if (!Peek(key)) return false;
    head_ = (head_ + 1) % (kCapacity + 1);
    return true;
}

}  // namespace pc
