#include "platform/pc/serial.h"

#include <cstdarg>

#include "platform/format.h"
#include "platform/pc/ports.h"

namespace pc::serial {
namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kData = kCom1 + 0;          // divisor low while DLAB is set
constexpr uint16_t kInterruptEnable = kCom1 + 1;  // divisor high while DLAB is set
constexpr uint16_t kFifoControl = kCom1 + 2;
constexpr uint16_t kLineControl = kCom1 + 3;
constexpr uint16_t kModemControl = kCom1 + 4;
constexpr uint16_t kLineStatus = kCom1 + 5;

constexpr uint8_t kDivisorLatch = 0x80;
constexpr uint8_t kEightNoneOne = 0x03;
constexpr uint8_t kFifoEnableClear = 0xC7;
constexpr uint8_t kDtrRts = 0x03;
constexpr uint8_t kTransmitterEmpty = 0x20;
constexpr uint8_t kDivisor115200 = 1;
// A machine without COM1 never reports an empty transmitter: give up after
// this many polls rather than hang.
constexpr int kTransmitPolls = 100000;

bool atLineStart = true;

void Put(char c) {
    for (int i = 0; i < kTransmitPolls; ++i) {
        if (Inb(kLineStatus) & kTransmitterEmpty) break;
    }
    Outb(kData, static_cast<uint8_t>(c));
}

}  // namespace

void Init() {
    Outb(kInterruptEnable, 0);
    Outb(kLineControl, kDivisorLatch);
    Outb(kData, kDivisor115200);
    Outb(kInterruptEnable, 0);
    Outb(kLineControl, kEightNoneOne);
    Outb(kFifoControl, kFifoEnableClear);
    Outb(kModemControl, kDtrRts);
}

void Write(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') Put('\r');
        Put(text[i]);
        atLineStart = text[i] == '\n';
    }
}

void Line(const char* format, ...) {
    char text[400];  // fits a screen row in hex
    va_list args;
    va_start(args, format);
    int length = platform::FormatV(text, sizeof text, format, args);
    va_end(args);
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    if (!atLineStart) Write("\n", 1);
    Write("TALQ: ", 6);
    Write(text, static_cast<size_t>(length));
    Write("\n", 1);
}

}  // namespace pc::serial
