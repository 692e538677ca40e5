// The check kernel: a bootable program that runs parts of TALQ and the port
// probe on the drives of the PC (or emulator) it boots on and prints what
// it saw, one line per fact, for the QEMU tests and benchmarks.
#pragma once

#include <cstdint>

class CTalq;

namespace check {

class MediaWatch;

// The application object with its buffers and records, the drive at
// position 0 identified, and the media watch installed in front of the
// machine; null (and a line saying why) when that fails.
CTalq* PrepareDrive(MediaWatch** watch);

// Each returns the exit status.
int RunClockCheck();
int RunMediaCheck();
// `kind`: bare, floor, layer or engine; a counted round and `timedRounds` more.
int RunScanBench(const char* kind, int timedRounds);

// Milliseconds between two tick counts, across midnight.
uint32_t TicksToMs(uint32_t start, uint32_t end);

}  // namespace check
