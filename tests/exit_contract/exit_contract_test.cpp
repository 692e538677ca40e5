// A run on the simulated PC ends by a throw from the machine that crosses the
// system's frames to the host.  This program's system is compiled with the
// bare-PC build's code flags followed by the unwind tables the host asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/talq.h"
#include "platform/platform.h"
#include "sim/load/demo_machine.h"
#include "sim/pc/machine.h"
#include "unwind_probe.h"

namespace {

constexpr int kSilentRunRefused = 247;  // the silent run's status for a refused start
constexpr uint8_t kFortyColumnMode = 1;

// Runs the program with `args` on `machine`, as the host does: the status it
// returned, or the one an exit carried; -1 when the key script ended it.
int RunProgram(sim::Machine& machine, std::vector<std::string> args) {
    platform::Install(&machine);
    auto app = std::make_unique<CTalq>();
    args.insert(args.begin(), "talq");
    std::vector<char*> argv;
    for (std::string& word : args) argv.push_back(word.data());
    argv.push_back(nullptr);
    int status = -2;
    try {
        status = TalqMain(*app, static_cast<int>(args.size()), argv.data());
    } catch (const sim::MachineExit& exit) {
        status = exit.status;
    } catch (const sim::KeysExhausted&) {
        status = -1;
    }
    app.reset();
    platform::Install(nullptr);
    return status;
}

TEST(ExitContract, TheProgramsExitReachesTheHost) {
    sim::MachineConfig config = sim::DemoMachine();
    config.videoMode = kFortyColumnMode;  // the silent run refuses it with an exit
    sim::Machine machine(config);
    EXPECT_EQ(RunProgram(machine, {"S"}), kSilentRunRefused);
    EXPECT_NE(machine.StandardOutputText().find("does not run under Windows"), std::string::npos);
}

TEST(ExitContract, AKeyScriptAtItsEndEndsTheRun) {
    sim::Machine machine(sim::DemoMachine());
    bool waited = false;
    machine.onKeyWait = [&waited](sim::Machine&) {
        waited = true;
        return false;  // no key left
    };
    EXPECT_EQ(RunProgram(machine, {}), -1);
    EXPECT_TRUE(waited);
    // The machine is usable after the throw: a second run ends the same way.
    EXPECT_EQ(RunProgram(machine, {}), -1);
}

int Throw() { throw sim::KeysExhausted{}; }

bool CaughtThrough(int (*frame)(int (*)())) {
    try {
        frame(&Throw);
    } catch (const sim::KeysExhausted&) {
        return true;
    }
    return false;
}

// Without the tables the host asks for, the first throw through a system
// frame ends the process.
TEST(ExitContractDeathTest, AThrowNeedsTheUnwindTables) {
    EXPECT_TRUE(CaughtThrough(&CallWithUnwindTables));
    EXPECT_DEATH(CaughtThrough(&CallWithoutUnwindTables), "");
}

}  // namespace
