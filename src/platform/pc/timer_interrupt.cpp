#include "platform/pc/timer_interrupt.h"

#include "platform/pc/idt.h"
#include "platform/pc/ports.h"

extern "C" {
// Counted by the IRQ 0 handler below; aligned, so a read is never torn.
volatile uint32_t pc_timer_interrupts = 0;
extern const uint32_t pc_irq_stubs[16];
}

namespace pc::timer {
namespace {

constexpr uint16_t kMasterCommand = 0x20;
constexpr uint16_t kMasterData = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0;
constexpr uint16_t kSlaveData = 0xA1;

constexpr uint8_t kInitWithIcw4 = 0x11;   // ICW1: edge triggered, cascaded, ICW4 follows
constexpr uint8_t kSlaveOnIrq2 = 0x04;    // ICW3 of the master
constexpr uint8_t kSlaveIdentity = 0x02;  // ICW3 of the slave
constexpr uint8_t kMode8086 = 0x01;       // ICW4
constexpr uint8_t kOnlyIrq0 = 0xFE;       // OCW1 of the master
constexpr uint8_t kAllMasked = 0xFF;

void Program(uint16_t command, uint16_t data, uint8_t vectorBase, uint8_t cascade, uint8_t mask) {
    Outb(command, kInitWithIcw4);
    Outb(data, vectorBase);
    Outb(data, cascade);
    Outb(data, kMode8086);
    Outb(data, mask);
}

}  // namespace

void Start() {
    for (int line = 0; line < 16; ++line)
        idt::SetGate(idt::kFirstIrqVector + line, pc_irq_stubs[line]);
    Program(kMasterCommand, kMasterData, idt::kFirstIrqVector, kSlaveOnIrq2, kOnlyIrq0);
    Program(kSlaveCommand, kSlaveData, idt::kFirstIrqVector + 8, kSlaveIdentity, kAllMasked);
    asm volatile("sti");
}

uint32_t Interrupts() { return pc_timer_interrupts; }

}  // namespace pc::timer

// IRQ 0 counts and acknowledges.  Every other line is masked, so what still
// arrives there is a spurious interrupt: on IRQ 7 nothing is in service and
// nothing is acknowledged; on IRQ 15 the master saw its cascade line, which
// it is told is done.
asm(R"(
    .pushsection .text
pc_irq_timer:
    pushl %eax
    incl pc_timer_interrupts
    movb $0x20, %al
    outb %al, $0x20
    popl %eax
    iret
pc_irq_spurious_master:
    iret
pc_irq_spurious_slave:
    pushl %eax
    movb $0x20, %al
    outb %al, $0x20
    popl %eax
    iret
    .popsection

    .pushsection .rodata
    .balign 4
    .global pc_irq_stubs
pc_irq_stubs:
    .long pc_irq_timer
    .rept 7
    .long pc_irq_spurious_master
    .endr
    .rept 8
    .long pc_irq_spurious_slave
    .endr
    .popsection
)");
