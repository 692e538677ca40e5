// The x86 I/O instructions, and the time-stamp counter.
#pragma once

#include <cstdint>

namespace pc {

inline uint8_t Inb(uint16_t port) {
    uint8_t value;
    // "Nd" lets a constant port up to 255 go into the instruction itself; any other port number
    // travels in DX.
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void Outb(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

inline uint16_t Inw(uint16_t port) {
    uint16_t value;
    asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void Outw(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

inline void Outl(uint16_t port, uint32_t value) {
    asm volatile("outl %0, %1" : : "a"(value), "Nd"(port));
}

inline uint32_t Inl(uint16_t port) {
    uint32_t value;
    asm volatile("inl %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void InsWords(uint16_t port, uint16_t* dest, uint32_t count) {
    // The instruction advances EDI and counts ECX down to 0, hence the "+" operands; count is in
    // words, not bytes, and 0 moves nothing.
    asm volatile("rep insw" : "+D"(dest), "+c"(count) : "d"(port) : "memory");
}

inline void OutsWords(uint16_t port, const uint16_t* src, uint32_t count) {
    // The "memory" clobber makes the compiler finish its pending stores to the buffer before the
    // device is fed from it.
    asm volatile("rep outsw" : "+S"(src), "+c"(count) : "d"(port) : "memory");
}

inline void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    asm volatile("rep insl" : "+D"(dest), "+c"(count) : "d"(port) : "memory");
}

inline void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    asm volatile("rep outsl" : "+S"(src), "+c"(count) : "d"(port) : "memory");
}

// The processor's time-stamp counter, or 0 on a processor without one
// (cpu::Detect() has asked; defined in cpu.cpp).
uint64_t ReadTsc();

[[noreturn]] inline void HaltForever() {
    // With cli no maskable interrupt ends the hlt; the loop halts again after a non-maskable one.
    for (;;) asm volatile("cli; hlt");
}

}  // namespace pc
