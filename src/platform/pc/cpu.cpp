#include "platform/pc/cpu.h"

#include <cstdint>

#include "platform/pc/ports.h"

namespace pc {
namespace {

constexpr uint32_t kIdFlag = 1u << 21;
constexpr uint32_t kFeatureLeaf = 1;
constexpr uint32_t kFeatureTimeStampCounter = 1u << 4;  // leaf 1, EDX
constexpr uint32_t kCr0Emulation = 1u << 2;
constexpr uint32_t kCr0TaskSwitched = 1u << 3;
constexpr uint16_t kNoFpuAnswer = 0x5A5A;

bool cpuidPresent = false;
bool timeStampCounterPresent = false;

// Flips the ID flag and reads EFLAGS back; the original flags are restored.
bool IdFlagToggles() {
    uint32_t before;
    uint32_t after;
    asm volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "popfl"
        : "=&r"(before), "=&r"(after)
        : "i"(kIdFlag)
        : "cc");
    return ((before ^ after) & kIdFlag) != 0;
}

struct CpuidResult {
    uint32_t eax, ebx, ecx, edx;
};

// Only called where IdFlagToggles() said the instruction exists.
[[gnu::noinline]] CpuidResult Cpuid(uint32_t leaf) {
    CpuidResult r;
    asm volatile("cpuid" : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx) : "a"(leaf), "c"(0));
    return r;
}

}  // namespace

namespace cpu {

void Detect() {
    cpuidPresent = IdFlagToggles();
    if (!cpuidPresent) return;
    const uint32_t highestLeaf = Cpuid(0).eax;
    if (highestLeaf >= kFeatureLeaf) {
        timeStampCounterPresent = (Cpuid(kFeatureLeaf).edx & kFeatureTimeStampCounter) != 0;
    }
}

bool StartFpu() {
    uint32_t cr0;
    asm volatile("movl %%cr0, %0" : "=r"(cr0));
    cr0 &= ~(kCr0Emulation | kCr0TaskSwitched);
    asm volatile("movl %0, %%cr0" : : "r"(cr0));
    uint16_t status = kNoFpuAnswer;
    asm volatile("fninit\n\tfnstsw %0" : "+m"(status));
    return status == 0;
}

bool HasCpuid() { return cpuidPresent; }
bool HasTimeStampCounter() { return timeStampCounterPresent; }

}  // namespace cpu

// Out of line, so that the instruction stands in this one function (the
// kernel's instruction check allows it nowhere else).
[[gnu::noinline]] uint64_t ReadTsc() {
    if (!timeStampCounterPresent) return 0;
    uint64_t cycles;
    asm volatile("rdtsc" : "=A"(cycles));
    return cycles;
}

}  // namespace pc
