// Processor exceptions.  The program installs no interrupt handlers of its
// own (only the PIT's tick, on a processor without a time-stamp counter),
// but a fault (a division by zero, a bad pointer)
// would otherwise triple-fault and reset the PC without a trace.  Each of
// the 32 exception vectors reports itself on COM1 and the screen's last
// row, and the machine halts.

#include <cstdint>

#include "platform/console.h"
#include "platform/format.h"
#include "platform/pc/idt.h"
#include "platform/pc/ports.h"
#include "platform/pc/serial.h"
#include "platform/platform.h"

namespace {

constexpr int kExceptionVectors = 32;
constexpr uint8_t kReportAttribute = 0x4F;  // white on red

}  // namespace

extern "C" {
extern const uint32_t pc_exception_stubs[kExceptionVectors];

[[noreturn]] void PcCpuException(uint32_t vector, uint32_t errorCode, uint32_t address) {
    pc::serial::Line("processor exception %u (error code %X) at %X", vector, errorCode, address);
    char text[platform::kScreenColumns + 1];
    const int length = platform::Format(text, sizeof text,
                                        " TALQ stopped: processor exception %u at %08X ",
                                        vector, address);
    for (int i = 0; i < length && i < platform::kScreenColumns; ++i) {
        platform::console::PokeCell(i + 1, platform::kScreenRows, static_cast<uint8_t>(text[i]),
                                    kReportAttribute);
    }
    pc::serial::Line("halted");
    pc::HaltForever();
}
}

namespace pc {

void InstallExceptionHandlers() {
    for (int vector = 0; vector < kExceptionVectors; ++vector) {
        idt::SetGate(vector, pc_exception_stubs[vector]);
    }
    idt::Load();
}

}  // namespace pc

// One stub per vector: those for which the processor pushes no error code
// push a zero, so the handler always finds (vector, error code, EIP).
asm(R"(
    .pushsection .text
    .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
pc_exception_\n:
    .if (\n == 8) || ((\n >= 10) && (\n <= 14)) || (\n == 17) || (\n == 21) || (\n == 29) || (\n == 30)
    .else
    pushl $0
    .endif
    pushl $\n
    jmp pc_exception_common
    .endr
pc_exception_common:
    cld
    call PcCpuException

    .section .rodata
    .balign 4
    .global pc_exception_stubs
pc_exception_stubs:
    .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
    .long pc_exception_\n
    .endr
    .popsection
)");
