// The multiboot command line turned into the argument vector of the entry
// routine.  The loaders differ in what they pass: QEMU gives "<kernel path>
// <arguments>", the syslinux multiboot module "<kernel file> <arguments>",
// GRUB the arguments alone.  So the text is split into whole words at blanks
// and a first word that names the kernel file (it contains a '/' or ends in
// ".elf", in any case) is dropped.  argv[0] is always the program name.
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

// `commandLine` may be nullptr (no command line given).  Words beyond the
// vector's room, and text beyond the buffer, are dropped.
void SplitCommandLine(const char* commandLine, Arguments* out);

}  // namespace pc
