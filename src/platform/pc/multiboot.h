// The parts of the multiboot (version 1) protocol the kernel uses.
#pragma once

#include <cstdint>

namespace pc::multiboot {

constexpr uint32_t kHeaderMagic = 0x1BADB002;
constexpr uint32_t kFlagPageAlign = 0x00000001;
constexpr uint32_t kFlagMemoryInfo = 0x00000002;
constexpr uint32_t kBootMagic = 0x2BADB002;  // EAX at entry
constexpr uint32_t kInfoCommandLine = 0x00000004;
constexpr uint32_t kInfoBootLoaderName = 0x00000200;

struct Header {
    uint32_t magic;
    uint32_t flags;
    uint32_t checksum;
};

// The information block EBX points to at entry, up to the field the
// kernel reads last.  A field is valid only where its flag is set.
struct Info {
    uint32_t flags;
    uint32_t memoryLower;
    uint32_t memoryUpper;
    uint32_t bootDevice;
    uint32_t commandLine;  // physical address of a NUL-terminated text
    uint32_t moduleCount;
    uint32_t moduleAddress;
    uint32_t symbols[4];
    uint32_t memoryMapLength;
    uint32_t memoryMapAddress;
    uint32_t drivesLength;
    uint32_t drivesAddress;
    uint32_t configTable;
    uint32_t bootLoaderName;  // physical address of a NUL-terminated text
};
static_assert(sizeof(Info) == 68, "the boot loader's name is at offset 64");

}  // namespace pc::multiboot
