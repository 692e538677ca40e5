/*
 * Keeps the gates in one static table that the processor reads in place, so a gate set after
 * loading still counts.
 */
#include "platform/pc/idt.h"

namespace pc::idt {
namespace {

constexpr uint16_t kCodeSelector = 0x08;
constexpr uint8_t kInterruptGate32 = 0x8E;  // present, ring 0, 32-bit interrupt gate

struct [[gnu::packed]] Gate {
    uint16_t offsetLow;
    uint16_t selector;
    uint8_t zero;
    uint8_t type;
    uint16_t offsetHigh;
};

struct [[gnu::packed]] TableRegister {
    uint16_t limit;
    uint32_t base;
};

Gate table[kVectors];

}  // namespace

void SetGate(int vector, uint32_t handler) {
    table[vector] = {static_cast<uint16_t>(handler), kCodeSelector, 0, kInterruptGate32,
                     static_cast<uint16_t>(handler >> 16)};
}

void Load() {
    // The limit is the offset of the last valid byte: 48 gates of 8 bytes give 383.
    const TableRegister idtr = {sizeof table - 1, reinterpret_cast<uint32_t>(table)};
    asm volatile("lidt %0" : : "m"(idtr));
}

}  // namespace pc::idt
