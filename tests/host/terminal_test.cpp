// The real talq in a terminal (tmux), as a person would run it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "process.h"

namespace {

bool Shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}

// The command a person types, with the TALQ variables of the test run's
// own environment out of the way; the shell then prints the exit status.
// `settings` are further variables (TERM, the locale); UTF-8 unless told.
std::string TalqCommand(const std::string& machineFile, const std::string& settings = "LC_ALL=C.UTF-8") {
    return "env -u TALQ_KEYS -u TALQ_SCREEN_LOG -u TALQ_RESULT " + settings +
           " TALQ_MACHINE=" + test::ShellQuote(machineFile) + " " + test::ShellQuote(TALQ_BINARY) +
           "; echo TALQ-EXIT-$?; sleep 60";
}

// A machine of the test's own, so the test does not depend on the demo.
constexpr const char* kOneDrive = R"({"drives": [{"position": 0, "sectors": 1000000}]})";
// Every position answers, so the configuration screen comes without the
// time limits of empty positions.
constexpr const char* kFourDrives =
    R"({"drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG", "serial": "ZC1", "sectors": 1000000},)"
    R"( {"position": 1, "sectors": 1000}, {"position": 2, "sectors": 1000}, {"position": 3, "sectors": 1000}]})";

class MachineFile {
public:
    explicit MachineFile(const char* text = kOneDrive) : path_(test::TempPath("terminal_machine.json")) {
        std::ofstream(path_) << text << "\n";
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

// Ctrl-C, Ctrl-\\, kill and a hang-up put the terminal back and end with
// 128 + the signal, as a shell reports it.
TEST(Terminal, StopSignalsEndTheRunWithTheTerminalBack) {
    struct Case {
        const char* keys;  // typed; nullptr: the signal is sent with kill
        int signal;
    };
    const Case cases[] = {{"C-c", SIGINT}, {"C-\\\\", SIGQUIT}, {nullptr, SIGTERM}, {nullptr, SIGHUP}};
    for (const Case& c : cases) {
        const MachineFile machine;
        const std::string pidFile = test::TempPath("terminal_pid");
        // The shell writes its number and becomes talq.
        const std::string command = "sh -c " + test::ShellQuote("echo $$ > " + test::ShellQuote(pidFile) +
                                                                 "; exec \"$0\" \"$@\"") +
                                    " " + TalqCommand(machine.Path());
        test::TmuxSession tmux(80, 25, command);
        ASSERT_TRUE(tmux.Started());
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "Press Space key to continue"); },
                                 &screen));
        if (c.keys != nullptr) {
            tmux.SendKeys(c.keys);
        } else {
            kill(std::stoi(test::ReadFile(pidFile)), c.signal);
        }
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
            << c.signal << ": " << screen;
        EXPECT_TRUE(Shows(screen, "TALQ-EXIT-" + std::to_string(128 + c.signal) + "\n")) << screen;
        EXPECT_TRUE(Shows(screen, "stopped by signal " + std::to_string(c.signal))) << screen;
        EXPECT_FALSE(Shows(screen, "D I S C L A I M E R")) << "the terminal is back: " << screen;
        std::remove(pidFile.c_str());
    }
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

// Sends `key` until `seen` holds: the program discards keys typed before
// it waits for them.
bool PressUntil(test::TmuxSession& tmux, const std::string& key,
                const std::function<bool(const std::string&)>& seen, std::string* screen) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        tmux.SendKeys(key);
        if (tmux.WaitFor(seen, screen, std::chrono::seconds(2))) return true;
    }
    return false;
}

// The disclaimer's second page, then its OK.
bool Agree(test::TmuxSession& tmux, std::string* screen) {
    return PressUntil(tmux, "Space", [](const std::string& s) { return Shows(s, "ENTER OK"); }, screen) &&
           PressUntil(tmux, "Enter", [](const std::string& s) { return !Shows(s, "ENTER OK"); }, screen);
}

// Past the disclaimer to the configuration screen of the four-drive machine.
bool ReachConfiguration(test::TmuxSession& tmux, std::string* screen) {
    if (!tmux.WaitFor([](const std::string& s) { return Shows(s, "Press Space key to continue"); }, screen)) {
        return false;
    }
    return Agree(tmux, screen) &&
           tmux.WaitFor([](const std::string& s) { return Shows(s, "Drive 3:"); }, screen,
                        std::chrono::seconds(20));
}

// The line of a capture with attributes that holds `text`.
std::string LineWith(const std::string& capture, const std::string& text) {
    const size_t at = capture.find(text);
    if (at == std::string::npos) return "";
    const size_t start = capture.rfind('\n', at);
    const size_t end = capture.find('\n', at);
    return capture.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// Whether the last attribute change before `text` in the line turns reverse
// video on (SGR parameter 7).
bool ShownReversed(const std::string& line, const std::string& text) {
    const size_t at = line.find(text);
    const size_t sgr = line.rfind("\x1b[", at);
    if (at == std::string::npos || sgr == std::string::npos) return false;
    const std::string parameters = line.substr(sgr + 2, line.find('m', sgr) - sgr - 2);
    std::string field;
    for (char c : parameters + ";") {
        if (c != ';') {
            field += c;
            continue;
        }
        if (field == "7") return true;
        field.clear();
    }
    return false;
}

TEST(Terminal, TerminalsThatCannotPlaceTheCursorAreRefused) {
    const MachineFile machine;
    const struct {
        const char* term;
        const char* said;
    } cases[] = {{"dumb", "cannot place the cursor"}, {"no-such-terminal", "check TERM"}};
    for (const auto& [term, said] : cases) {
        test::TmuxSession tmux(100, 30, TalqCommand(machine.Path(), std::string("TERM=") + term));
        ASSERT_TRUE(tmux.Started());
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
            << screen;
        EXPECT_TRUE(Shows(screen, "TALQ-EXIT-2\n")) << term << ": " << screen;
        EXPECT_TRUE(Shows(screen, said)) << term << ": " << screen;
        EXPECT_FALSE(Shows(screen, "Zorvale")) << term << ": nothing drawn: " << screen;
    }
}

// The silent run needs no screen: a terminal it cannot use (dumb, unknown,
// too small) is left alone instead of refusing the run, and standard
// error, the terminal, gets the progress line.
TEST(Terminal, SilentRunGoesOnWithoutAUsableTerminal) {
    const MachineFile machine(kFourDrives);
    const struct {
        const char* term;
        int columns;
        int rows;
    } cases[] = {{"dumb", 100, 30}, {"no-such-terminal", 100, 30}, {"xterm-256color", 79, 24}};
    for (const auto& c : cases) {
        const std::string command =
            "env -u TALQ_KEYS -u TALQ_SCREEN_LOG -u TALQ_RESULT TERM=" + std::string(c.term) +
            " TALQ_MACHINE=" + test::ShellQuote(machine.Path()) + " " +
            test::ShellQuote(TALQ_BINARY) + " S; echo TALQ-EXIT-$?; sleep 60";
        test::TmuxSession tmux(c.columns, c.rows, command);
        ASSERT_TRUE(tmux.Started());
        std::string screen;
        ASSERT_TRUE(
            tmux.WaitFor([](const std::string& s) { return Shows(s, "TALQ-EXIT-"); }, &screen))
            << screen;
        EXPECT_TRUE(Shows(screen, "TALQ-EXIT-0\n")) << c.term << ": " << screen;
        EXPECT_TRUE(Shows(screen, "drive 0  QUICK TEST  step ")) << c.term << ": " << screen;
        EXPECT_FALSE(Shows(screen, "Zorvale")) << c.term << ": nothing drawn: " << screen;
    }
}

// Without colours the highlight bar of the list and the focused button are
// in reverse video, the other rows and buttons are not.
TEST(Terminal, MonochromeTerminalShowsTheSelectionAndTheFocus) {
    const MachineFile machine(kFourDrives);
    test::TmuxSession tmux(80, 25, TalqCommand(machine.Path(), "TERM=vt100 LC_ALL=C.UTF-8"));
    ASSERT_TRUE(tmux.Started());
    std::string screen;
    ASSERT_TRUE(ReachConfiguration(tmux, &screen)) << screen;
    std::string capture = tmux.CaptureWithAttributes();
    EXPECT_TRUE(ShownReversed(LineWith(capture, "Drive 0:"), "Drive 0:")) << capture;
    EXPECT_FALSE(ShownReversed(LineWith(capture, "Drive 1:"), "Drive 1:")) << capture;

    tmux.SendKeys("Down");
    ASSERT_TRUE(tmux.WaitFor(
        [&tmux](const std::string&) {
            return ShownReversed(LineWith(tmux.CaptureWithAttributes(), "Drive 1:"), "Drive 1:");
        },
        &screen));
    capture = tmux.CaptureWithAttributes();
    EXPECT_FALSE(ShownReversed(LineWith(capture, "Drive 0:"), "Drive 0:")) << capture;

    tmux.SendKeys("Escape");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "want to quit?"); }, &screen));
    capture = tmux.CaptureWithAttributes();
    const std::string buttons = LineWith(capture, "Yes");
    EXPECT_TRUE(ShownReversed(buttons, "Yes")) << buttons;
    EXPECT_FALSE(ShownReversed(buttons, "No ")) << buttons;
}

// A locale that is not UTF-8: frames and shades in the terminal's own
// line-drawing set, which tmux shows as its VT100 letters (q a line, a a
// shade), and no UTF-8 at all.
TEST(Terminal, NonUtf8LocaleDrawsWithTheTerminalsLineDrawing) {
    const MachineFile machine;
    test::TmuxSession tmux(80, 25, TalqCommand(machine.Path(), "LC_ALL=C"));
    ASSERT_TRUE(tmux.Started());
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "Press Space key to continue"); },
                             &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "lqqqqqqqq")) << screen;
    EXPECT_TRUE(Shows(screen, "aaaaaaaa")) << screen;
    for (unsigned char c : screen) ASSERT_LT(c, 0x80) << screen;
}

// Shrunk below 80 x 25 during the run: a notice instead of a cut screen,
// the program goes on (discovery ends meanwhile), and the screen is back
// once the terminal is big enough.
TEST(Terminal, ShrinkingShowsANoticeWhileTheRunGoesOn) {
    const MachineFile machine(kFourDrives);
    test::TmuxSession tmux(80, 25, TalqCommand(machine.Path()));
    ASSERT_TRUE(tmux.Started());
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "Press Space key to continue"); },
                             &screen));
    ASSERT_TRUE(Agree(tmux, &screen)) << screen;
    tmux.Resize(70, 20);
    // The notice is more than one write: a capture can land between its lines.
    ASSERT_TRUE(tmux.WaitFor(
        [](const std::string& s) {
            return Shows(s, "The terminal is 70 x 20") && Shows(s, "needs at least 80 x 25");
        },
        &screen))
        << screen;
    EXPECT_TRUE(Shows(screen, "needs at least 80 x 25")) << screen;
    EXPECT_FALSE(Shows(screen, "Zorvale")) << screen;
    tmux.Resize(80, 25);
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "HDD System Configuration"); },
                             &screen, std::chrono::seconds(20)))
        << screen;
    EXPECT_FALSE(Shows(screen, "The terminal is")) << screen;
}

// Rows to spare below the PC screen: the status line under it.
TEST(Terminal, StatusLineBelowThePcScreen) {
    const MachineFile machine(kFourDrives);
    test::TmuxSession tmux(80, 27, TalqCommand(machine.Path()));
    ASSERT_TRUE(tmux.Started());
    std::string screen;
    ASSERT_TRUE(ReachConfiguration(tmux, &screen)) << screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Shows(s, "drive 3 (secondary slave)"); },
                             &screen))
        << screen;
    std::vector<std::string> lines;
    std::string line;
    for (char c : screen) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    ASSERT_GE(lines.size(), 26u) << screen;
    EXPECT_TRUE(Shows(lines[24], "ENTER")) << "the PC screen's status bar stays on row 25: " << screen;
    EXPECT_TRUE(Shows(lines[25], "LBA ")) << lines[25];
    EXPECT_TRUE(Shows(lines[25], "MB/s")) << lines[25];
    EXPECT_TRUE(Shows(lines[25], "machine time 0:00:")) << lines[25];
}

}  // namespace
