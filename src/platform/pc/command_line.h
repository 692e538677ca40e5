// The multiboot command line turned into the argument vector of the entry
// routine.  The loaders differ in what they pass: QEMU gives "<kernel path>
// <arguments>", the syslinux multiboot module "<kernel file> <arguments>",
// GRUB 2 the arguments alone.  The kernel's file may have any name (a boot
// server may serve it as "talqkern"), so whether the first word is that
// name is told by the loader, which names itself in the multiboot
// information, never by how the word is spelled.  The text is split into
// whole words at blanks; argv[0] is always the program name.
#pragma once

#include <cstddef>

namespace pc {

constexpr int kMaxArguments = 16;
constexpr size_t kCommandLineBytes = 256;

struct Arguments {
    int argc = 0;
    char* argv[kMaxArguments + 1] = {};  // argv[argc] is nullptr
    char text[kCommandLineBytes] = {};   // the words, NUL-separated
};

// Whether the loader of this name starts the command line with the
// kernel's file.  GRUB 2 does not; every other loader does (QEMU's
// -kernel, syslinux's mboot.c32 on floppies and PXE, iPXE, GRUB Legacy),
// and a loader that does not name itself (nullptr) is taken to follow the
// protocol's reference loader, GRUB Legacy, which does.
bool LoaderPutsKernelFileFirst(const char* loaderName);

// `commandLine` may be nullptr (no command line given).  With
// `kernelFileFirst` the first word is dropped.  Words beyond the vector's
// room, and text beyond the buffer, are dropped.
void SplitCommandLine(const char* commandLine, bool kernelFileFirst, Arguments* out);

}  // namespace pc
