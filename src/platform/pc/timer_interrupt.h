// The BIOS's 18.2 Hz tick, kept by the kernel itself on a processor
// without a time-stamp counter: PIT channel 0 interrupts through IRQ 0 and
// the handler counts them, so no time is lost however long the program
// is busy elsewhere.
#pragma once

#include <cstdint>

namespace pc::timer {

// Moves the interrupt controllers' lines to vectors 32-47 (the loaders
// leave them on the processor's exception vectors), masks every line but
// IRQ 0, and turns interrupts on.  PIT channel 0 must already run.
void Start();
// Interrupts counted since Start().
uint32_t Interrupts();

}  // namespace pc::timer
