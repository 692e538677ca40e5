// The multiboot command line as each loader passes it, turned into argv.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/command_line.h"

namespace {

std::vector<std::string> Words(const char* commandLine) {
    pc::Arguments arguments;
    pc::SplitCommandLine(commandLine, &arguments);
    std::vector<std::string> words;
    for (int i = 0; i < arguments.argc; ++i) words.emplace_back(arguments.argv[i]);
    EXPECT_EQ(arguments.argv[arguments.argc], nullptr);
    return words;
}

using Strings = std::vector<std::string>;

struct Case {
    const char* commandLine;
    Strings expected;
};

TEST(CommandLine, EveryLoaderGivesTheSameArguments) {
    const Case cases[] = {
        {nullptr, {"TALQ"}},
        {"", {"TALQ"}},
        {"   \t ", {"TALQ"}},
        // QEMU -kernel: the kernel's path, then -append.
        {"/work/build/pc/talq.elf S q", {"TALQ", "S", "q"}},
        {"/work/build/pc/talq.elf ", {"TALQ"}},
        // syslinux mboot.c32: the file name, then the arguments.
        {"talq.elf Quick", {"TALQ", "Quick"}},
        {"TALQ.ELF  check  extra", {"TALQ", "check", "extra"}},
        // GRUB: the arguments alone.
        {"S C", {"TALQ", "S", "C"}},
        {"X", {"TALQ", "X"}},
        // Only a first word names the kernel; later ones are arguments.
        {"Q talq.elf /dev", {"TALQ", "Q", "talq.elf", "/dev"}},
        // Words are whole words: ".elf" inside a word is not an ending.
        {"a.elfx", {"TALQ", "a.elfx"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Words(c.commandLine), c.expected) << (c.commandLine ? c.commandLine : "(null)");
    }
}

TEST(CommandLine, TooManyWordsKeepTheFirstOnes) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "w" + std::to_string(i) + " ";
    const Strings words = Words(text.c_str());
    ASSERT_EQ(words.size(), static_cast<size_t>(pc::kMaxArguments));
    EXPECT_EQ(words[1], "w0");
    EXPECT_EQ(words.back(), "w" + std::to_string(pc::kMaxArguments - 2));
}

TEST(CommandLine, OverlongTextStaysInsideTheBuffer) {
    const std::string longWord(1000, 'Q');
    pc::Arguments arguments;
    pc::SplitCommandLine((longWord + " S").c_str(), &arguments);
    ASSERT_EQ(arguments.argc, 2);
    const std::string kept = arguments.argv[1];
    EXPECT_EQ(kept, std::string(pc::kCommandLineBytes - 6, 'Q'));  // "TALQ\0" and the NUL
    EXPECT_EQ(arguments.argv[2], nullptr);
}

}  // namespace
