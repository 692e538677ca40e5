// The multiboot command line as each loader passes it, turned into argv.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/command_line.h"

namespace {

std::vector<std::string> Words(const char* commandLine, const char* loaderName) {
    pc::Arguments arguments;
    pc::SplitCommandLine(commandLine, pc::LoaderPutsKernelFileFirst(loaderName), &arguments);
    std::vector<std::string> words;
    for (int i = 0; i < arguments.argc; ++i) words.emplace_back(arguments.argv[i]);
    EXPECT_EQ(arguments.argv[arguments.argc], nullptr);
    return words;
}

using Strings = std::vector<std::string>;

struct Case {
    const char* loaderName;
    const char* commandLine;
    Strings expected;
};

// The names the loaders give themselves in the multiboot information.
const char kQemu[] = "qemu";
const char kSyslinux[] = "SYSLINUX 6.04 20210613";
const char kGrub2[] = "GRUB 2.06-13+deb12u2";
const char kGrubLegacy[] = "GNU GRUB 0.97";
const char kIpxe[] = "iPXE 1.21.1+";

TEST(CommandLine, TheLoaderTellsWhetherTheFirstWordIsTheKernelFile) {
    const Case cases[] = {
        {kQemu, nullptr, {"TALQ"}},
        {kQemu, "", {"TALQ"}},
        {kGrub2, "   \t ", {"TALQ"}},
        // QEMU -kernel: the kernel's path, then -append; any name.
        {kQemu, "/work/build/pc/talq.elf S q", {"TALQ", "S", "q"}},
        {kQemu, "/work/build/pc/talq.elf ", {"TALQ"}},
        {kQemu, "talqkern S Q", {"TALQ", "S", "Q"}},
        {kQemu, "talqkern", {"TALQ"}},
        // syslinux mboot.c32 (floppy, PXE) and iPXE: the file name, then the arguments.
        {kSyslinux, "talq.elf Quick", {"TALQ", "Quick"}},
        {kSyslinux, "TALQ.ELF  check  extra", {"TALQ", "check", "extra"}},
        {kSyslinux, "S", {"TALQ"}},
        {kIpxe, "http://boot/talqkern C", {"TALQ", "C"}},
        // GRUB 2: the arguments alone, even when one looks like a file.
        {kGrub2, "S C", {"TALQ", "S", "C"}},
        {kGrub2, "X", {"TALQ", "X"}},
        {kGrub2, "/boot/talq.elf Q", {"TALQ", "/boot/talq.elf", "Q"}},
        {kGrub2, "Q talq.elf /dev", {"TALQ", "Q", "talq.elf", "/dev"}},
        // GRUB Legacy, the protocol's first loader, and a loader without a
        // name: the file name first.
        {kGrubLegacy, "/boot/talqkern S Q", {"TALQ", "S", "Q"}},
        {nullptr, "talqkern S", {"TALQ", "S"}},
        {"GRUBBY", "kern Q", {"TALQ", "Q"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Words(c.commandLine, c.loaderName), c.expected)
            << (c.loaderName ? c.loaderName : "(unnamed)") << ": "
            << (c.commandLine ? c.commandLine : "(null)");
    }
}

TEST(CommandLine, TooManyWordsKeepTheFirstOnes) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "w" + std::to_string(i) + " ";
    const Strings words = Words(text.c_str(), kGrub2);
    ASSERT_EQ(words.size(), static_cast<size_t>(pc::kMaxArguments));
    EXPECT_EQ(words[1], "w0");
    EXPECT_EQ(words.back(), "w" + std::to_string(pc::kMaxArguments - 2));
}

TEST(CommandLine, OverlongTextStaysInsideTheBuffer) {
    const std::string longWord(1000, 'Q');
    pc::Arguments arguments;
    pc::SplitCommandLine((longWord + " S").c_str(), false, &arguments);
    ASSERT_EQ(arguments.argc, 2);
    const std::string kept = arguments.argv[1];
    EXPECT_EQ(kept, std::string(pc::kCommandLineBytes - 6, 'Q'));  // "TALQ\0" and the NUL
    EXPECT_EQ(arguments.argv[2], nullptr);
}

TEST(CommandLine, AnOverlongKernelPathIsDroppedAndTheArgumentsKept) {
    const std::string path = "/" + std::string(400, 'k');
    EXPECT_EQ(Words((path + " S Q").c_str(), kQemu), (Strings{"TALQ", "S", "Q"}));
}

}  // namespace
