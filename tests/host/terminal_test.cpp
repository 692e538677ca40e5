// The real talq in a terminal (tmux), as a person would run it.
#include <gtest/gtest.h>

#include <cstdio>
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

// A machine of the test's own, so the test does not depend on the demo.
class MachineFile {
public:
    MachineFile() : path_(test::TempPath("terminal_machine.json")) {
        std::ofstream(path_) << R"({"drives": [{"position": 0, "sectors": 1000000}]})" << "\n";
    }
    ~MachineFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The title and the first disclaimer page appear, drawn with the box and
// shade characters; Esc quits, and the closing lines stay on the terminal.
TEST(Terminal, RunsInATerminalAndLeavesTheClosingLines) {
    const MachineFile machine;
    test::TmuxSession tmux(100, 30, TalqCommand(machine.Path()));
    ASSERT_TRUE(tmux.Started()) << "tmux could not start a session";
    std::string screen;
    // The whole first page, up to its status bar, before the key: keys typed
    // earlier are discarded by the program.
    ASSERT_TRUE(tmux.WaitFor(
        [](const std::string& s) {
            return Shows(s, "D I S C L A I M E R") && Shows(s, "Press Space key to continue") &&
                   Shows(s, "is free of defects.");
        },
        &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "Zorvale ATA Hard Disk Drive Diagnostic Tool Version 6.20")) << screen;
    EXPECT_TRUE(Shows(screen, "\u2592\u2592\u2592")) << "shaded background: " << screen;
    EXPECT_TRUE(Shows(screen, "\u2554\u2550")) << "double frame: " << screen;
    EXPECT_TRUE(Shows(screen, "\u250C\u2500")) << "single frame: " << screen;

    tmux.SendKeys("Escape");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "TALQ-EXIT-0\n")) << screen;
    EXPECT_TRUE(Shows(screen, "Thank you for using TALQ.\n"
                              "Please remove DOS diskette from the PC and turn the power off.\n"))
        << screen;
}

TEST(Terminal, TerminalSmallerThan80By25IsRefused) {
    const MachineFile machine;
    test::TmuxSession tmux(79, 30, TalqCommand(machine.Path()));
    ASSERT_TRUE(tmux.Started()) << "tmux could not start a session";
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "TALQ-EXIT-251")) << screen;
    EXPECT_TRUE(Shows(screen, "at least 80 x 25")) << screen;
}

}  // namespace
