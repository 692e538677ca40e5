// The entry routine: command line, Windows and video-mode refusals, the DOS
// 6.20 mode switch, the hand-over to a flow and the closing lines.
//
// The routine runs here on a stand-in for the application object that records
// which flow was called, with which letter and in which video mode, so that
// the routine is checked apart from the flows themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/entry_routine.h"
#include "app/talq.h"
#include "platform/console.h"
#include "sim/pc/machine.h"
#include "support/sim_fixture.h"

namespace {

const std::string kWindowsLine = "This program does not run under Windows environment.\n";
const std::string kParameterError = "\nParameter Error! Please input correct parameters.\n";
const std::string kClosingLines =
    "Thank you for using TALQ.\nPlease remove DOS diskette from the PC and turn the power off.\n";

// Stands in for CTalq's three flows.  Each leaves traces a real flow leaves
// too: a coloured mark on the screen and a hidden cursor.
struct RecordingFlows {
    test::BenchMachine* machine = nullptr;
    int firstDriveStatus = 0;

    void Enter(const std::string& call) {
        machine->events.push_back(call + " in mode " + std::to_string(machine->GetVideoMode()));
        platform::console::SetAttribute(0x1F);
        platform::console::GotoXY(30, 12);
        platform::console::PutString("FLOW");
        platform::console::HideCursor();
    }
    int RunInteractive() {
        Enter("interactive");
        return 0;
    }
    int RunUnattended(char letter) {
        Enter(std::string("unattended ") + letter);
        return 0;
    }
    int RunFirstDrive(char letter) {
        Enter(std::string("first drive ") + letter);
        return firstDriveStatus;
    }
};

// The bench machine notes every video mode set and every piece of standard
// output in its events, in the order they happen.
class EntryTest : public test::SimFixture {
protected:
    void Boot(const sim::MachineConfig& config = sim::MachineConfig()) {
        SimFixture::Boot(config);
        flows.machine = machine.get();
    }

    // Runs the routine with "talq" and `args`; an exit from inside counts as
    // the routine's status.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "talq");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            return entry::RunEntryRoutine(flows, static_cast<int>(args.size()), argv.data());
        } catch (const sim::MachineExit& exit) {
            return exit.status;
        }
    }

    std::string Output() const { return machine->StandardOutputText(); }
    std::string ScreenRow(int row) const {
        std::string text;
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
            text += static_cast<char>(platform::console::PeekChar(column, row));
        }
        return text;
    }
    bool ScreenBlank() const {
        for (int row = 1; row <= platform::kScreenRows; ++row) {
            if (ScreenRow(row) != std::string(platform::kScreenColumns, ' ')) return false;
        }
        return true;
    }
    // The events without the output markers: which flows ran and the mode switches.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const std::string& e : machine->events) {
            if (e != "print") calls.push_back(e);
        }
        return calls;
    }

    RecordingFlows flows;
};

using Events = std::vector<std::string>;

enum class Ending { Closing, ParameterError, FirstDrive };

TEST_F(EntryTest, CommandLineChoosesTheFlowAndTheExitStatus) {
    const struct {
        std::vector<std::string> args;
        Events calls;
        Ending ending;
    } cases[] = {
        {{}, {"interactive in mode 3"}, Ending::Closing},
        {{"CHECK"}, {"unattended C in mode 3"}, Ending::Closing},
        {{"check"}, {"unattended c in mode 3"}, Ending::Closing},
        {{"Quick"}, {"unattended Q in mode 3"}, Ending::Closing},
        {{"q"}, {"unattended q in mode 3"}, Ending::Closing},
        {{"S"}, {"first drive q in mode 3"}, Ending::FirstDrive},
        {{"silent"}, {"first drive q in mode 3"}, Ending::FirstDrive},
        {{"S", "C"}, {"first drive C in mode 3"}, Ending::FirstDrive},
        {{"s", "comp"}, {"first drive c in mode 3"}, Ending::FirstDrive},
        {{"S", "Q"}, {"first drive Q in mode 3"}, Ending::FirstDrive},
        {{"S", "X"}, {}, Ending::ParameterError},
        {{"S", "7"}, {}, Ending::ParameterError},
        {{"S", ""}, {}, Ending::ParameterError},
        {{"X"}, {}, Ending::ParameterError},
        {{"9"}, {}, Ending::ParameterError},
        {{"-c"}, {}, Ending::ParameterError},
        {{"/q"}, {}, Ending::ParameterError},
        {{""}, {}, Ending::ParameterError},
        // Third and further arguments never change the outcome.
        {{"C", "X", "Y"}, {"unattended C in mode 3"}, Ending::Closing},
        {{"S", "c", "junk", "more"}, {"first drive c in mode 3"}, Ending::FirstDrive},
        {{"X", "C", "Q"}, {}, Ending::ParameterError},
        // A second argument after C or Q is not looked at.
        {{"Q", "9"}, {"unattended Q in mode 3"}, Ending::Closing},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        SCOPED_TRACE("talq " + line);
        Boot();
        flows.firstDriveStatus = 243;
        const int status = Run(c.args);
        EXPECT_EQ(Calls(), c.calls);
        switch (c.ending) {
            case Ending::Closing:
                EXPECT_EQ(status, 0);
                EXPECT_EQ(Output(), kClosingLines);
                break;
            case Ending::ParameterError:
                EXPECT_EQ(status, 245);
                EXPECT_EQ(Output(), kParameterError);
                break;
            case Ending::FirstDrive:
                EXPECT_EQ(status, 243);
                EXPECT_EQ(Output(), "");
                EXPECT_TRUE(ScreenBlank());
                break;
        }
    }
}

TEST_F(EntryTest, ClosingSequenceClearsInGreyOnBlackAndShowsTheCursor) {
    Boot();
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(ScreenRow(1).substr(0, 25), "Thank you for using TALQ.");
    EXPECT_EQ(ScreenRow(2).substr(0, 62), "Please remove DOS diskette from the PC and turn the power off.");
    EXPECT_EQ(ScreenRow(12), std::string(80, ' '));  // the flow's mark is gone
    EXPECT_EQ(platform::console::PeekAttribute(30, 12), 0x07);
    EXPECT_EQ(platform::console::PeekAttribute(80, 25), 0x07);
    EXPECT_TRUE(machine->CursorVisible());
}

TEST_F(EntryTest, ScreenIsClearedBeforeAnyCheck) {
    for (bool windows : {false, true}) {
        SCOPED_TRACE(windows ? "Windows" : "DOS");
        sim::MachineConfig config;
        config.windows = windows;
        Boot(config);
        platform::console::GotoXY(1, 20);
        platform::console::PutString("left over from DOS");
        Run({"X"});
        EXPECT_EQ(ScreenRow(20), std::string(80, ' '));
    }
}

// A refused silent run has a status of its own: 0 would tell a script that
// the drive passed its test.  Every other command line ends with 0.
struct RefusalCase {
    std::vector<std::string> args;
    int status;
};
const RefusalCase kRefusals[] = {
    {{}, 0},          {{"C"}, 0},       {{"q"}, 0},       {{"X"}, 0},
    {{"S"}, 247},     {{"S", "C"}, 247}, {{"s", "q"}, 247}, {{"S", "X"}, 247},
};

TEST_F(EntryTest, WindowsRefusesEveryCommandLineTheSilentRunWithItsOwnStatus) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        sim::MachineConfig config;
        config.windows = true;
        config.dosMinor = 20;  // the mode switch would come after the check
        Boot(config);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_EQ(Output(), kWindowsLine);
        EXPECT_EQ(Calls(), Events{});
        EXPECT_EQ(machine->GetVideoMode(), 3);
    }
}

TEST_F(EntryTest, OnlyEightyColumnTextModesAreAccepted) {
    const struct {
        uint8_t mode;
        bool accepted;
    } cases[] = {{0, false}, {1, false}, {2, true},  {3, true},     {4, false},
                 {6, false}, {7, true},  {0x0D, false}, {0x13, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        sim::MachineConfig config;
        config.videoMode = c.mode;
        config.dosMinor = 20;
        Boot(config);
        const int status = Run({"S", "C"});
        if (c.accepted) {
            EXPECT_EQ(Calls(), (Events{"mode 2", "first drive C in mode 2", "mode " + std::to_string(c.mode)}));
            continue;
        }
        EXPECT_EQ(status, 247) << "the silent run refused";
        EXPECT_EQ(Output(), kWindowsLine);
        EXPECT_EQ(Calls(), Events{});  // no flow, no mode change
        // Nothing clears the screen after the message.
        EXPECT_EQ(ScreenRow(1).substr(0, kWindowsLine.size() - 1), kWindowsLine.substr(0, kWindowsLine.size() - 1));
    }
}

TEST_F(EntryTest, UnsuitableVideoModeRefusesTheSilentRunWithItsOwnStatus) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        sim::MachineConfig config;
        config.videoMode = 0x13;
        Boot(config);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_EQ(Output(), kWindowsLine);
        EXPECT_EQ(Calls(), Events{});
    }
}

TEST_F(EntryTest, DosSixTwentyRunsInModeTwoAndRestoresTheModeOnEveryReturn) {
    const struct {
        const char* name;
        uint8_t startMode;
        uint8_t dosMajor;
        uint8_t dosMinor;
        std::vector<std::string> args;
        Events events;
    } cases[] = {
        {"interactive", 3, 6, 20, {}, {"mode 2", "interactive in mode 2", "mode 3", "print"}},
        {"unattended", 3, 6, 20, {"q"}, {"mode 2", "unattended q in mode 2", "mode 3", "print"}},
        {"first drive", 3, 6, 20, {"s"}, {"mode 2", "first drive q in mode 2", "mode 3"}},
        // The message is printed first, then the mode goes back (and with it the screen).
        {"parameter error", 3, 6, 20, {"X"}, {"mode 2", "print", "mode 3"}},
        {"S with a bad kind", 3, 6, 20, {"S", "X"}, {"mode 2", "print", "mode 3"}},
        {"monochrome start", 7, 6, 20, {}, {"mode 2", "interactive in mode 2", "mode 7", "print"}},
        {"grey start", 2, 6, 20, {}, {"mode 2", "interactive in mode 2", "mode 2", "print"}},
        {"DOS 6.22", 3, 6, 22, {}, {"interactive in mode 3", "print"}},
        {"DOS 6.0", 3, 6, 0, {"X"}, {"print"}},
        {"DOS 7.20", 3, 7, 20, {"s"}, {"first drive q in mode 3"}},
        {"DOS 5.20", 3, 5, 20, {}, {"interactive in mode 3", "print"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MachineConfig config;
        config.videoMode = c.startMode;
        config.dosMajor = c.dosMajor;
        config.dosMinor = c.dosMinor;
        Boot(config);
        Run(c.args);
        EXPECT_EQ(machine->events, c.events);
        EXPECT_EQ(machine->GetVideoMode(), c.startMode);
    }
}

TEST_F(EntryTest, FirstDriveStatusPassesThroughUnchanged) {
    for (int status : {0, 1, 0x98, 240, 243, 246}) {
        SCOPED_TRACE(status);
        Boot();
        flows.firstDriveStatus = status;
        EXPECT_EQ(Run({"S", "C"}), status);
    }
}

// A refused mode is never asked of the machine: the mode before stays.
TEST_F(EntryTest, SetVideoModeSetsOnlyTheEightyColumnTextModes) {
    const struct {
        uint8_t mode;
        bool set;
    } cases[] = {{2, true}, {7, true}, {3, true}, {0, false}, {1, false}, {4, false}, {0x13, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        sim::MachineConfig config;
        config.videoMode = 7;
        Boot(config);
        SetVideoMode(c.mode);
        EXPECT_EQ(machine->GetVideoMode(), c.set ? c.mode : 7);
        EXPECT_EQ(machine->events, c.set ? Events{"mode " + std::to_string(c.mode)} : Events{});
    }
}

// The program's own routine on the one static application object, over paths
// that reach no flow.
TEST_F(EntryTest, ProgramEntryRoutineRefusesBadCommandLines) {
    Boot();
    std::string program = "talq";
    std::string bad = "/?";
    char* argv[] = {program.data(), bad.data(), nullptr};
    EXPECT_EQ(TalqMain(2, argv), 245);
    EXPECT_EQ(Output(), kParameterError);

    sim::MachineConfig config;
    config.windows = true;
    Boot(config);
    char* bare[] = {program.data(), nullptr};
    EXPECT_EQ(TalqMain(1, bare), 0);
    EXPECT_EQ(Output(), kWindowsLine);

    Boot();
    auto app = std::make_unique<CTalq>();
    std::string silent = "S";
    std::string kind = "x";
    char* silentBad[] = {program.data(), silent.data(), kind.data(), nullptr};
    EXPECT_EQ(TalqMain(*app, 3, silentBad), 245);
    EXPECT_EQ(Output(), kParameterError);
}

}  // namespace
