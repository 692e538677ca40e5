// The parts of the multiboot (version 1) protocol the kernel uses.
#pragma once

#include <cstdint>

namespace pc::multiboot {

constexpr uint32_t kHeaderMagic = 0x1BADB002;
constexpr uint32_t kFlagPageAlign = 0x00000001;
constexpr uint32_t kFlagMemoryInfo = 0x00000002;
constexpr uint32_t kBootMagic = 0x2BADB002;  // EAX at entry
constexpr uint32_t kInfoCommandLine = 0x00000004;

struct Header {
    uint32_t magic;
    uint32_t flags;
    uint32_t checksum;
};

// The start of the information block EBX points to at entry.
struct Info {
    uint32_t flags;
    uint32_t memoryLower;
    uint32_t memoryUpper;
    uint32_t bootDevice;
    uint32_t commandLine;  // physical address of a NUL-terminated text
};

}  // namespace pc::multiboot
