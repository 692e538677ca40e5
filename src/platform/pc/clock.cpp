#include "platform/pc/clock.h"

#include "platform/pc/cpu.h"
#include "platform/pc/ports.h"
#include "platform/pc/timer_interrupt.h"

namespace pc {
namespace {

constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitMode = 0x43;
constexpr uint8_t kChannel0RateGenerator = 0x34;  // channel 0, low then high byte, mode 2
constexpr uint8_t kChannel0Latch = 0x00;
constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kClocksPerTick = 65536;  // full count: 18.2 ticks a second
// The calibration counts this many PIT clocks (50 ms); the channel is read
// far more often than it wraps, so every clock is seen.
constexpr uint64_t kCalibrationClocks = kPitHz / 20;
// Bound for a PIT that does not count: the loop gives up rather than hang.
constexpr int kCalibrationPolls = 20000000;
// Used when the PIT never counted: a processor of the Pentium Pro era.
constexpr uint64_t kFallbackCyclesPerMs = 200000;
// A delay gives up after this many readings of a PIT that stopped counting
// (each reading takes microseconds): a broken timer must not hang the run.
constexpr int kStalledPitReadings = 1000000;

constexpr uint16_t kCmosIndex = 0x70;
constexpr uint16_t kCmosData = 0x71;
// Set in every index write: NMIs stay masked, as there is no handler worth
// returning to.
constexpr uint8_t kNmiDisable = 0x80;
constexpr uint8_t kRtcSeconds = 0x00;
constexpr uint8_t kRtcMinutes = 0x02;
constexpr uint8_t kRtcHours = 0x04;
constexpr uint8_t kRtcDay = 0x07;
constexpr uint8_t kRtcMonth = 0x08;
constexpr uint8_t kRtcYear = 0x09;
constexpr uint8_t kRtcStatusA = 0x0A;
constexpr uint8_t kRtcStatusB = 0x0B;
constexpr uint8_t kRtcCentury = 0x32;
constexpr uint8_t kUpdateInProgress = 0x80;
constexpr uint8_t kBinaryMode = 0x04;
constexpr uint8_t kTwentyFourHour = 0x02;
constexpr uint8_t kPmBit = 0x80;
constexpr int kUpdateWaitPolls = 100000;

uint16_t ReadPitCount() {
    Outb(kPitMode, kChannel0Latch);
    const uint8_t low = Inb(kPitChannel0);
    return static_cast<uint16_t>(low | Inb(kPitChannel0) << 8);
}

uint8_t Cmos(uint8_t index) {
    Outb(kCmosIndex, kNmiDisable | index);
    return Inb(kCmosData);
}

uint8_t ToBcd(uint8_t value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }
uint8_t FromBcd(uint8_t value) { return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F)); }

struct RtcRegisters {
    uint8_t seconds, minutes, hours, day, month, year, century;
    bool operator==(const RtcRegisters&) const = default;
};

RtcRegisters ReadOnce() {
    for (int i = 0; i < kUpdateWaitPolls && (Cmos(kRtcStatusA) & kUpdateInProgress); ++i) {
    }
    return {Cmos(kRtcSeconds), Cmos(kRtcMinutes), Cmos(kRtcHours), Cmos(kRtcDay),
            Cmos(kRtcMonth),   Cmos(kRtcYear),    Cmos(kRtcCentury)};
}

// A consistent reading in BCD and 24-hour form, whatever the RTC is set to.
RtcRegisters ReadRtc() {
    RtcRegisters now = ReadOnce();
    for (int attempt = 0; attempt < 4; ++attempt) {
        RtcRegisters again = ReadOnce();
        if (again == now) break;
        now = again;
    }
    const uint8_t status = Cmos(kRtcStatusB);
    bool pm = (now.hours & kPmBit) != 0;
    now.hours &= static_cast<uint8_t>(~kPmBit);
    if (status & kBinaryMode) {
        now.seconds = ToBcd(now.seconds);
        now.minutes = ToBcd(now.minutes);
        now.hours = ToBcd(now.hours);
        now.day = ToBcd(now.day);
        now.month = ToBcd(now.month);
        now.year = ToBcd(now.year);
        now.century = ToBcd(now.century);
    }
    if (!(status & kTwentyFourHour)) {
        uint8_t hour = FromBcd(now.hours) % 12;
        now.hours = ToBcd(static_cast<uint8_t>(pm ? hour + 12 : hour));
    }
    // Not every machine keeps the century in CMOS; the common window then.
    const uint8_t century = FromBcd(now.century);
    if (century < 19 || century > 21) now.century = FromBcd(now.year) < 80 ? 0x20 : 0x19;
    return now;
}

}  // namespace

void Clock::Init() {
    Outb(kPitMode, kChannel0RateGenerator);
    Outb(kPitChannel0, 0);  // count 0 = 65536
    Outb(kPitChannel0, 0);
    usesTsc_ = cpu::HasTimeStampCounter();
    if (usesTsc_) Calibrate();
    const RtcRegisters now = ReadRtc();
    const uint64_t seconds =
        FromBcd(now.hours) * 3600u + FromBcd(now.minutes) * 60u + FromBcd(now.seconds);
    startTicks_ = seconds * kPitHz / kClocksPerTick;
    if (usesTsc_) {
        startCycles_ = ReadTsc();
    } else {
        timer::Start();
    }
}

void Clock::Calibrate() {
    uint16_t last = ReadPitCount();
    const uint64_t first = ReadTsc();
    uint64_t cycles = 0;
    uint64_t pitClocks = 0;
    for (int poll = 0; poll < kCalibrationPolls && pitClocks < kCalibrationClocks; ++poll) {
        const uint16_t count = ReadPitCount();
        cycles = ReadTsc() - first;
        // The counter runs down and reloads at zero; modulo 2^16 covers the wrap.
        pitClocks += static_cast<uint16_t>(last - count);
        last = count;
    }
    if (pitClocks < kCalibrationClocks || cycles == 0) {
        cyclesPerMs_ = kFallbackCyclesPerMs;
        cyclesPerTick_ = kFallbackCyclesPerMs * 1000 * kClocksPerTick / kPitHz;
        return;
    }
    cyclesPerMs_ = cycles * kPitHz / (pitClocks * 1000);
    cyclesPerTick_ = cycles * kClocksPerTick / pitClocks;
}

// The program reads the ticks at every status wait, so a reading within the
// last tick takes one comparison (a reading before its start wraps around
// and fails it too) and reads the counter itself instead of calling
// ReadTsc: under emulation each call and branch costs more than the work.
[[gnu::noinline]] uint32_t Clock::Ticks() {
    if (!usesTsc_) return TicksAfter(timer::Interrupts());
    uint64_t now;
    asm volatile("rdtsc" : "=A"(now));
    if (now - tickStartCycles_ < tickLengthCycles_) return ticks_;
    const uint64_t elapsed = (now - startCycles_) / cyclesPerTick_;
    tickStartCycles_ = startCycles_ + elapsed * cyclesPerTick_;
    tickLengthCycles_ = cyclesPerTick_;
    return TicksAfter(elapsed);
}

uint32_t Clock::TicksAfter(uint64_t elapsed) {
    if (elapsed != elapsedTicks_) {
        elapsedTicks_ = elapsed;
        ticks_ = static_cast<uint32_t>((startTicks_ + elapsed) % platform::kTicksPerDay);
    }
    return ticks_;
}

void Clock::DelayMs(uint32_t milliseconds) {
    if (!usesTsc_) {
        DelayByPit(milliseconds);
        return;
    }
    const uint64_t until = ReadTsc() + milliseconds * cyclesPerMs_;
    while (ReadTsc() < until) {
    }
}

// Counts PIT clocks as the calibration does: read far more often than the
// channel wraps (55 ms), so every clock is seen.
void Clock::DelayByPit(uint32_t milliseconds) {
    const uint64_t clocks = static_cast<uint64_t>(milliseconds) * kPitHz / 1000;
    uint64_t passed = 0;
    uint16_t last = ReadPitCount();
    for (int stalled = 0; passed < clocks && stalled < kStalledPitReadings;) {
        const uint16_t count = ReadPitCount();
        const uint16_t step = static_cast<uint16_t>(last - count);
        stalled = step == 0 ? stalled + 1 : 0;
        passed += step;
        last = count;
    }
}

platform::BcdDate Clock::ReadDate() {
    const RtcRegisters now = ReadRtc();
    return {now.century, now.year, now.month, now.day};
}

platform::BcdTime Clock::ReadTime() {
    const RtcRegisters now = ReadRtc();
    return {now.hours, now.minutes, now.seconds};
}

}  // namespace pc
