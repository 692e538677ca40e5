// The check kernel: a bootable program that runs parts of TALQ and the port
// probe on the drives of the PC (or emulator) it boots on and prints what
// it saw, one line per fact, for the QEMU tests and benchmarks.
#pragma once

#include <cstdint>

class CTalq;

namespace check {

class MediaWatch;

// The media watch installed in front of the machine, then the drive at
// position 0 identified (scan::IdentifyDrive, lines "media ...").
CTalq* PrepareDrive(MediaWatch** watch);

// Each returns the exit status.
int RunClockCheck();
int RunMediaCheck();
// One round of a scan of `kind` (bare, floor, layer or engine: see
// scan_kinds.h) behind the media watch, and what it counted a command.
int RunScanBench(const char* kind);

// Milliseconds between two tick counts, across midnight.
uint32_t TicksToMs(uint32_t start, uint32_t end);

}  // namespace check
