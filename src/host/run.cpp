#include "host/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/entry.h"
#include "host/exit_status.h"
#include "host/machine_source.h"
#include "host/port_watch.h"
#include "host/run_result.h"
#include "host/screen_log.h"
#include "host/screen_watch.h"
#include "host/terminal_front_end.h"
#include "passthrough/device_factory.h"
#include "sim/drive/ata_drive.h"
#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"

namespace host {
namespace {

constexpr int kStatusMask = 0xFF;  // DOS and the shell keep 8 bits

// What the environment asks for.
struct Settings {
    const char* machineFile = std::getenv("TALQ_MACHINE");
    const char* keys = std::getenv("TALQ_KEYS");
    const char* screenLog = std::getenv("TALQ_SCREEN_LOG");
    const char* result = std::getenv("TALQ_RESULT");
};

void Complain(const std::string& line) { std::fprintf(stderr, "talq: %s\n", line.c_str()); }

// A person at a terminal, unless keys are scripted.  Without a terminal and
// without a script the run has no keys at all.
bool WantsTerminal(const Settings& settings) {
    return settings.keys == nullptr && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool ParseKeys(const char* text, std::vector<sim::ScriptedKey>* keys) {
    std::string error;
    if (sim::ParseKeyScript(text == nullptr ? "" : text, keys, &error)) return true;
    Complain("TALQ_KEYS: " + error);
    return false;
}

bool OpenScreenLog(const char* path, ScreenLog* log) {
    if (path == nullptr || *path == '\0') return true;
    std::string error;
    if (log->Open(path, &error)) return true;
    Complain(std::string("TALQ_SCREEN_LOG: cannot open ") + path + ": " + error);
    return false;
}

bool OpenResultFile(const char* path, ResultFile* file) {
    if (path == nullptr || *path == '\0') return true;
    std::string error;
    if (file->Open(path, &error)) return true;
    Complain(std::string("TALQ_RESULT: cannot open ") + path + ": " + error);
    return false;
}

// Every wait for a keystroke first shows the screen to the watch, which
// reads the drive rows and outcome dialogs from it.
void WatchEachWait(WatchedMachine& machine, ScreenWatch& screens) {
    auto wait = machine.onKeyWait;
    machine.onKeyWait = [wait, &screens](sim::Machine& m) {
        screens.Look(m.TextMemory(), static_cast<WatchedMachine&>(m).Watch());
        return wait && wait(m);
    };
}

// Every wait for a keystroke first appends the screen the user would see.
void LogEachWait(sim::Machine& machine, ScreenLog& log) {
    auto wait = machine.onKeyWait;
    machine.onKeyWait = [wait, &log](sim::Machine& m) {
        log.Write(m.TextMemory(), kWaitingForKey);
        return wait && wait(m);
    };
}

// The entry routine's status, however the program ended; a stop of the
// host itself is reported on standard error once the terminal is back.
struct Outcome {
    int status = 0;
    std::string stopReason;
};

Outcome RunProgram(bool scripted, int argc, char** argv) {
    Outcome outcome;
    try {
        outcome.status = TalqMain(argc, argv);
    } catch (const sim::MachineExit& exit) {
        outcome.status = exit.status;
    } catch (const sim::KeysExhausted&) {
        outcome.status = kExitKeysExhausted;
        outcome.stopReason = scripted ? "the program waits for a keystroke and TALQ_KEYS has no key left"
                                      : "the program waits for a keystroke; without a terminal, "
                                        "give the keys in TALQ_KEYS";
    } catch (const Interrupted& interrupted) {
        outcome.status = kExitSignalBase + interrupted.signal;
        outcome.stopReason = "stopped by signal " + std::to_string(interrupted.signal);
    } catch (const std::exception& failure) {
        // The simulated PC could not go on (an image file that cannot be
        // written, ...): report it with the terminal restored.
        outcome.status = kExitMachineFailure;
        outcome.stopReason = std::string("the simulated PC failed: ") + failure.what();
    }
    return outcome;
}

// A drive image file that cannot be opened would leave the drive in memory
// and lose what the run writes: refuse to start instead.
bool DriveImagesOpen(sim::Machine& machine) {
    for (int position = 0; position < 4; ++position) {
        const sim::AtaDrive* drive = machine.DriveAt(position);
        if (drive == nullptr || drive->Image().OpenError().empty()) continue;
        Complain("drive " + std::to_string(position) + ": cannot open its image " +
                 drive->Image().OpenError());
        return false;
    }
    return true;
}

// What the run leaves besides the program's status: the screen log's
// last picture and the result file.
struct RunOutputs {
    ScreenLog& log;
    ScreenWatch& screens;
    ResultFile& result;
};

// The run proper: the program on the machine, then the exit screen, the
// terminal back, the host's complaint if any, the program's lines.
int RunOnMachine(WatchedMachine& machine, TerminalFrontEnd& front, RunOutputs outputs,
                 bool scripted, int argc, char** argv) {
    platform::Install(&machine);
    const Outcome outcome = RunProgram(scripted, argc, argv);
    outputs.log.Write(machine.TextMemory(), kAtExit);
    outputs.screens.Look(machine.TextMemory(), machine.Watch());
    // Back to the plain terminal first, so the program's closing lines stay
    // on it after the end, as under DOS.
    front.Stop();
    if (!outcome.stopReason.empty()) Complain(outcome.stopReason);
    const std::string& lines = machine.StandardOutputText();
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
    platform::Install(nullptr);
    const int status = outcome.status & kStatusMask;
    if (outputs.result.IsOpen()) {
        const RunFacts facts{std::vector<std::string>(argv + 1, argv + argc), status};
        outputs.result.Write(RunResultJson(machine, machine.Watch(), outputs.screens, facts));
    }
    return status;
}

// The screen log and the result file are opened once the drives stand, so
// a refused start leaves neither behind.
int StartAndRun(const MachineChoice& choice, bool terminal, bool scripted,
                std::vector<sim::ScriptedKey> keys, const Settings& settings, int argc,
                char** argv) {
    WatchedMachine machine(choice.config, choice.options);
    if (!machine.StartError().empty()) {
        Complain(choice.name + ": " + machine.StartError());
        return kExitStartError;
    }
    if (!DriveImagesOpen(machine)) return kExitStartError;
    ScreenLog log;
    if (!OpenScreenLog(settings.screenLog, &log)) return kExitStartError;
    ResultFile result;
    if (!OpenResultFile(settings.result, &result)) return kExitStartError;
    TerminalFrontEnd front;
    sim::KeyScript script(std::move(keys));
    if (terminal) {
        std::string message;
        const auto started = front.Start(&message);
        if (started != TerminalFrontEnd::StartResult::Started) {
            Complain(message);
            return started == TerminalFrontEnd::StartResult::TooSmall ? kExitTerminalTooSmall
                                                                      : kExitStartError;
        }
        front.Attach(machine);
    } else {
        script.Attach(machine);
    }
    if (log.IsOpen()) LogEachWait(machine, log);
    ScreenWatch screens;
    WatchEachWait(machine, screens);
    return RunOnMachine(machine, front, {log, screens, result}, scripted, argc, argv);
}

}  // namespace

int Run(int argc, char** argv) {
    const Settings settings;
    MachineChoice machine;
    std::string error;
    if (!ChooseMachine(settings.machineFile, &machine, &error)) {
        Complain(error);
        return kExitStartError;
    }
    // Positions that name a disk of this machine reach it through the
    // kernel's ATA pass-through.
    machine.options.deviceFactory = passthrough::MakeDeviceFactory();
    const bool terminal = WantsTerminal(settings);
    std::vector<sim::ScriptedKey> keys;
    if (!terminal && !ParseKeys(settings.keys, &keys)) return kExitStartError;
    if (terminal && !machine.config.realTimeGiven) machine.config.realTime = true;
    return StartAndRun(machine, terminal, settings.keys != nullptr, std::move(keys), settings, argc,
                       argv);
}

}  // namespace host
