// From the loader to the entry routine: the multiboot header, the entry
// code with its own GDT and stack, the static constructors, the command
// line, the backend, and the exit with the program's status.

#include <new>

#include "platform/pc/command_line.h"
#include "platform/pc/cpu.h"
#include "platform/pc/multiboot.h"
#include "platform/pc/pc_backend.h"
#include "platform/pc/ports.h"
#include "platform/pc/program.h"
#include "platform/pc/serial.h"

namespace {

constexpr uint32_t kHeaderFlags = pc::multiboot::kFlagPageAlign | pc::multiboot::kFlagMemoryInfo;

// The loaders search the first 8 KiB of the file for it; the linker script
// places this section first.
[[gnu::section(".multiboot"), gnu::used]] const pc::multiboot::Header kMultibootHeader = {
    pc::multiboot::kHeaderMagic, kHeaderFlags,
    static_cast<uint32_t>(0u - pc::multiboot::kHeaderMagic - kHeaderFlags)};

// Conventional memory was about this much for a DOS program: the transfer
// buffers, the drive records, the screen save areas and the SMART tables fit.
constexpr size_t kHeapBytes = 512 * 1024;
alignas(16) uint8_t heapArea[kHeapBytes];

// The backend is built in place before any static constructor runs, so the
// application object's constructors can already reach the machine.
alignas(pc::PcBackend) uint8_t backendStorage[sizeof(pc::PcBackend)];

pc::Arguments arguments;

constexpr size_t kLoaderNameBytes = 64;

// The status of a kernel that cannot run the program (no floating-point
// unit): one the program never gives.
constexpr int kNoFpuStatus = 255;

// Copies one of the information block's texts, if the loader gave it
// (`info` is nullptr where no multiboot loader started the kernel).
bool CopyText(const pc::multiboot::Info* info, uint32_t flag, uint32_t pc::multiboot::Info::*field,
              char* out, size_t size) {
    out[0] = '\0';
    if (info == nullptr || !(info->flags & flag)) return false;
    const char* text = reinterpret_cast<const char*>(info->*field);
    size_t i = 0;
    for (; i + 1 < size && text[i] != '\0'; ++i) out[i] = text[i];
    out[i] = '\0';
    return true;
}

}  // namespace

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];

[[noreturn]] void PcStart(uint32_t magic, const pc::multiboot::Info* info) {
    // Copied first: the loader's block lies in memory nobody reserved for it.
    using pc::multiboot::Info;
    const Info* valid = magic == pc::multiboot::kBootMagic ? info : nullptr;
    char commandLine[pc::kCommandLineBytes];
    CopyText(valid, pc::multiboot::kInfoCommandLine, &Info::commandLine, commandLine,
             sizeof commandLine);
    char loaderName[kLoaderNameBytes];
    const bool loaderNamed = CopyText(valid, pc::multiboot::kInfoBootLoaderName,
                                      &Info::bootLoaderName, loaderName, sizeof loaderName);

    pc::serial::Init();
    pc::InstallExceptionHandlers();
    const bool fpu = pc::cpu::StartFpu();
    pc::serial::Line("boot \"%s\"", commandLine);
    pc::serial::Line("loader \"%s\"", loaderNamed ? loaderName : "(unnamed)");
    auto* backend = new (backendStorage) pc::PcBackend(heapArea, kHeapBytes);
    backend->Init();
    platform::Install(backend);
    if (!fpu) {
        // The program computes sizes and times in floating point; rather
        // than fault in the middle of a test, it does not start.
        const char message[] =
            "TALQ needs a floating-point unit (a 486DX, a 486SX with a 487, or later).\n";
        backend->StandardOutput(message, sizeof message - 1);
        backend->Exit(kNoFpuStatus);
    }

    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();

    pc::SplitCommandLine(
        commandLine, pc::LoaderPutsKernelFileFirst(loaderNamed ? loaderName : nullptr), &arguments);
    pc::serial::Line("started with %d argument(s)", arguments.argc - 1);
    backend->Exit(ProgramMain(arguments.argc, arguments.argv));
    pc::HaltForever();  // Exit does not return; said again for the compiler
}
}

// Entry from the loader: EAX holds the boot magic, EBX the information
// block, interrupts are off, and GDTR may point anywhere, so a GDT of our
// own (flat 4 GiB code and data) is loaded before any segment is touched.
asm(R"(
    .pushsection .bss.stack, "aw", @nobits
    .balign 16
pc_stack_bottom:
    .skip 131072
pc_stack_top:

    .section .rodata.gdt, "a"
    .balign 8
pc_gdt:
    .quad 0
    .quad 0x00CF9A000000FFFF
    .quad 0x00CF92000000FFFF
pc_gdt_end:
pc_gdt_descriptor:
    .word pc_gdt_end - pc_gdt - 1
    .long pc_gdt

    .section .text.boot, "ax"
    .global _start
    .type _start, @function
_start:
    cli
    cld
    lgdt pc_gdt_descriptor
    ljmp $0x08, $1f
1:
    mov $0x10, %cx
    mov %cx, %ds
    mov %cx, %es
    mov %cx, %fs
    mov %cx, %gs
    mov %cx, %ss
    mov $pc_stack_top, %esp
    push %ebx
    push %eax
    call PcStart
2:
    cli
    hlt
    jmp 2b
    .popsection
)");
