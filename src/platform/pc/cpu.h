// What the processor offers beyond the 486's instruction set.  The kernel
// is built for the i486; the one later instruction it uses, RDTSC, is
// reached only through ReadTsc() (ports.h), which checks what the
// processor reported here.
#pragma once

namespace pc::cpu {

// Asks the processor once, before the clock starts.  CPUID exists only
// where the ID flag (EFLAGS bit 21) can be changed: from the Pentium and
// on late 486s; an early 486 has neither CPUID nor a time-stamp counter.
void Detect();
bool HasCpuid();
// CPUID leaf 1 says so (EDX bit 4): the Pentium and everything since.
bool HasTimeStampCounter();

// Looks for the x87 floating-point unit (a 486SX has none unless a 487 is
// fitted) and, where it is there, initialises it for use.  The firmware of
// a PC without one sets CR0.EM, so any x87 instruction would fault: this
// clears EM and TS first, then the unit answers FNSTSW with a cleared
// status word or, absent, leaves the word unwritten.
bool StartFpu();

}  // namespace pc::cpu
