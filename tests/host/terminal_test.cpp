// The real talq in a terminal (tmux), as a person would run it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "process.h"

namespace {

bool Shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}

// The command a person types, with the TALQ variables of the test run's
// own environment out of the way; the shell then prints the exit status.
std::string TalqCommand(const std::string& machineFile) {
    return "env -u TALQ_KEYS -u TALQ_SCREEN_LOG TALQ_MACHINE=" + test::ShellQuote(machineFile) +
           " " + test::ShellQuote(TALQ_BINARY) + "; echo TALQ-EXIT-$?; sleep 60";
}

std::string MachineFile() {
    const std::string path = ::testing::TempDir() + "talq_terminal_machine.json";
    std::ofstream(path) << "{}\n";
    return path;
}

TEST(Terminal, RunsInATerminalAndLeavesTheClosingLines) {
    test::TmuxSession tmux(100, 30, TalqCommand(MachineFile()));
    ASSERT_TRUE(tmux.Started()) << "tmux could not start a session";
    std::string screen;
    const std::string title = "Zorvale ATA Hard Disk Drive Diagnostic Tool";
    const std::string closing = "Thank you for using TALQ.";
    ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return Shows(s, title) || Shows(s, closing); },
                             &screen))
        << screen;
    if (Shows(screen, title)) tmux.SendKeys("Escape");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "TALQ-EXIT-0\n")) << screen;
    EXPECT_TRUE(Shows(screen, closing + "\nPlease remove DOS diskette from the PC and turn the power off.\n"))
        << screen;
}

TEST(Terminal, TerminalSmallerThan80By25IsRefused) {
    test::TmuxSession tmux(79, 30, TalqCommand(MachineFile()));
    ASSERT_TRUE(tmux.Started()) << "tmux could not start a session";
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "TALQ-EXIT-251")) << screen;
    EXPECT_TRUE(Shows(screen, "at least 80 x 25")) << screen;
}

}  // namespace
