// The interrupt descriptor table: the 32 processor exceptions and the 16
// lines of the two interrupt controllers, moved to vectors 32-47.  A vector
// without a gate is "not present", which the processor reports as an
// exception of its own instead of resetting the PC.
#pragma once

#include <cstdint>

namespace pc::idt {

constexpr int kVectors = 48;
constexpr int kFirstIrqVector = 32;

// A 32-bit interrupt gate (interrupts off in the handler) to `handler`.
void SetGate(int vector, uint32_t handler);
// Makes the processor use the table; gates may still be set afterwards.
void Load();

}  // namespace pc::idt
