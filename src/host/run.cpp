#include "host/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/entry.h"
#include "host/command_line.h"
#include "host/command_watch.h"
#include "host/exit_status.h"
#include "host/host_clock.h"
#include "host/machine_source.h"
#include "host/output_file.h"
#include "host/progress_line.h"
#include "host/run_result.h"
#include "host/screen_log.h"
#include "host/screen_watch.h"
#include "host/stop_signals.h"
#include "host/terminal_front_end.h"
#include "passthrough/device_factory.h"
#include "sim/core/file_checks.h"
#include "sim/drive/ata_drive.h"
#include "sim/load/drive_files.h"
#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"

namespace host {
namespace {

constexpr int kStatusMask = 0xFF;  // DOS and the shell keep 8 bits
constexpr int kDrivePositions = kPositions;

// What the environment asks for.
struct Settings {
    const char* machineFile = std::getenv("TALQ_MACHINE");
    const char* keys = std::getenv("TALQ_KEYS");
    const char* screenLog = std::getenv("TALQ_SCREEN_LOG");
    const char* result = std::getenv("TALQ_RESULT");
};

void Complain(const std::string& line) { std::fprintf(stderr, "talq: %s\n", line.c_str()); }

bool Given(const char* path) { return path != nullptr && *path != '\0'; }

bool ResultToStandardOutput(const Settings& settings) {
    return Given(settings.result) && std::string(settings.result) == kStandardOutput;
}

// A person at a terminal, unless keys are scripted.  Without a terminal and
// without a script the run has no keys at all.  Standard output that takes
// the result cannot show the screen.
bool WantsTerminal(const Settings& settings) {
    return settings.keys == nullptr && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
           !ResultToStandardOutput(settings);
}

// Empty when the key script is good, otherwise the line saying why.
std::string ParseKeys(const char* text, std::vector<sim::ScriptedKey>* keys) {
    std::string error;
    if (sim::ParseKeyScript(text == nullptr ? "" : text, keys, &error)) return "";
    return "TALQ_KEYS: " + error;
}

// The files the run reads or keeps, which no output may be.
std::vector<sim::NamedFile> TakenFiles(const Settings& settings, const sim::MachineConfig* config) {
    std::vector<sim::NamedFile> taken;
    if (config != nullptr) taken = sim::DriveFiles(*config);
    if (Given(settings.machineFile)) taken.push_back(sim::NameFile("TALQ_MACHINE", settings.machineFile));
    return taken;
}

// Why the output `variable` names cannot be written (empty when it can); a
// usable one joins `taken`.
std::string OutputProblem(const char* variable, const char* path,
                          std::vector<sim::NamedFile>* taken) {
    std::string error;
    if (!OutputFile::Check(variable, path, &error)) return error;
    const sim::NamedFile output = sim::NameFile(variable, path);
    if (const sim::NamedFile* same = sim::SameFileAmong(output, *taken)) {
        return std::string(variable) + ": " + sim::NameForMessage(path) + ": is the same file as " +
               same->role;
    }
    taken->push_back(output);
    return "";
}

// The output files are looked at before anything is made, so a refused
// start leaves no file behind but the result saying so; neither may be a
// file the run reads or keeps (the result file would empty a drive's
// image).  Empty when both can be written.
std::string OutputsProblem(const Settings& settings, const MachineChoice& machine) {
    std::vector<sim::NamedFile> taken = TakenFiles(settings, &machine.config);
    for (const auto& [variable, path] : {std::pair{kScreenLogVariable, settings.screenLog},
                                         std::pair{kResultVariable, settings.result}}) {
        if (!Given(path) || (variable == kResultVariable && ResultToStandardOutput(settings)))
            continue;
        std::string problem = OutputProblem(variable, path, &taken);
        if (!problem.empty()) return problem;
    }
    return "";
}

// What the run knows of the positions before the program starts.
RunFacts FactsOf(const sim::MachineConfig* config, int argc, char** argv) {
    RunFacts facts;
    facts.arguments.assign(argv + 1, argv + argc);
    if (config == nullptr) return facts;
    for (const sim::DriveConfig& drive : config->drives) {
        if (drive.position >= 0 && drive.position < kPositions)
            facts.devices[drive.position] = drive.device;
    }
    return facts;
}

// A run refused before the program started: the line on standard error,
// and a result saying so where the result file can be written (never over
// a file the run reads or keeps), so a script never reads an earlier run's.
int Refuse(const std::string& line, int status, const Settings& settings,
           const sim::MachineConfig* config, int argc, char** argv) {
    Complain(line);
    if (!Given(settings.result)) return status;
    if (!ResultToStandardOutput(settings)) {
        std::vector<sim::NamedFile> taken = TakenFiles(settings, config);
        if (Given(settings.screenLog))
            taken.push_back(sim::NameFile(kScreenLogVariable, settings.screenLog));
        if (!OutputProblem(kResultVariable, settings.result, &taken).empty()) return status;
    }
    RunFacts facts = FactsOf(config, argc, argv);
    facts.exitStatus = status;
    facts.refused = line;
    std::vector<int> named;
    if (config != nullptr) {
        for (const sim::DriveConfig& drive : config->drives) named.push_back(drive.position);
    }
    std::string error;
    ResultFile result;
    if (!result.Open(settings.result, &error) || !result.WriteRefused(named, facts, &error)) {
        Complain(error);
    }
    return status;
}

// Every wait for a keystroke first shows the screen to the watch, which
// reads the drive rows and outcome dialogs from it.
void WatchEachWait(sim::Machine& machine, const CommandWatch& commands, ScreenWatch& screens) {
    auto wait = machine.onKeyWait;
    machine.onKeyWait = [wait, &commands, &screens](sim::Machine& m) {
        screens.Look(m.TextMemory(), commands);
        return wait && wait(m);
    };
}

// Every wait for a keystroke first appends the screen the user would see;
// a log that refuses it stops the run.
void LogEachWait(sim::Machine& machine, ScreenLog& log) {
    auto wait = machine.onKeyWait;
    machine.onKeyWait = [wait, &log](sim::Machine& m) {
        std::string error;
        if (!log.Write(m.TextMemory(), kWaitingForKey, &error)) throw OutputFailed{error};
        return wait && wait(m);
    };
}

std::string StoppedBy(int signal) { return "stopped by signal " + std::to_string(signal); }

// A stop signal caught while the run starts (the machine file read, a real
// drive opened) ends it there, before the program sends a drive anything:
// the start is refused with the signal's status.  False while none came.
bool StoppedDuringStart(std::string* line, int* status) {
    const int signal = StopSignals::Caught();
    if (signal == 0) return false;
    *line = StoppedBy(signal);
    *status = kExitSignalBase + signal;
    return true;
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
        outcome.stopReason = StoppedBy(interrupted.signal);
    } catch (const OutputFailed& failed) {
        outcome.status = kExitMachineFailure;
        outcome.stopReason = failed.reason;
    } catch (const std::exception& failure) {
        // The simulated PC could not go on (an image file that cannot be
        // written, ...): report it with the terminal restored.
        outcome.status = kExitMachineFailure;
        outcome.stopReason = std::string("the simulated PC failed: ") + failure.what();
    }
    return outcome;
}

// Why the machine cannot run: a real drive that cannot be opened, or a
// drive file that cannot (the drive would be left in memory and lose what
// the run writes).  Empty when it can.
std::string MachineProblem(sim::Machine& machine, const std::string& name) {
    if (!machine.StartError().empty()) return sim::NameForMessage(name) + ": " + machine.StartError();
    for (int position = 0; position < kDrivePositions; ++position) {
        const sim::AtaDrive* drive = machine.DriveAt(position);
        if (drive == nullptr) continue;
        const sim::DriveStore& store = drive->Store();
        const std::string where = "drive " + std::to_string(position) + ": ";
        if (!store.Image().OpenError().empty())
            return where + "cannot open its image " + store.Image().OpenError();
        const std::string& log = store.Vendor().log.OpenError();
        if (!log.empty()) return where + "cannot read its log area " + log;
    }
    return "";
}

// Building the machine made the drive images that were missing; a start
// refused after that takes them back, so a refusal leaves no file behind.
void RemoveMadeImages(sim::Machine& machine) {
    for (int position = 0; position < kDrivePositions; ++position) {
        const sim::AtaDrive* drive = machine.DriveAt(position);
        if (drive == nullptr) continue;
        const std::string& made = drive->Store().Image().MadeFile();
        if (!made.empty()) ::unlink(made.c_str());
    }
}

// Why the host refused what a drive was to keep (a full or read-only disk,
// a file-size limit): one line per drive file, naming it and the reason.
// The program saw only a drive that failed the command.  The images are
// flushed first, so an error the disk reports only then is named too.
std::vector<std::string> RefusedDriveWrites(sim::Machine& machine) {
    std::vector<std::string> lines;
    for (int position = 0; position < kDrivePositions; ++position) {
        sim::AtaDrive* drive = machine.DriveAt(position);
        if (drive == nullptr) continue;
        sim::DriveStore& store = drive->Store();
        store.Media().Image().Flush();
        const std::string where = "drive " + std::to_string(position) + ": ";
        const std::string& image = store.Image().WriteError();
        if (!image.empty()) lines.push_back(where + "its image " + image);
        const std::string& log = store.Vendor().log.SaveError();
        if (!log.empty()) lines.push_back(where + "its log area " + log);
    }
    return lines;
}

// What the run leaves besides the program's status: the screen log's
// last picture and the result file, with what they are gathered from.
struct RunOutputs {
    ScreenLog& log;
    const CommandWatch& commands;
    ScreenWatch& screens;
    ResultFile& result;
    ProgressLine& progress;
    const passthrough::OpenedRealDrives& realDrives;  // their lines go to standard error
    RunFacts facts;
    bool resultToStandardOutput;
};

// The positions the host kept from the program: a real drive that refused
// ATA PASS-THROUGH looks like no drive to it.
void NoteRealDrives(const passthrough::OpenedRealDrives& realDrives, RunFacts* facts) {
    for (const passthrough::OpenedRealDrive& drive : realDrives) {
        if (drive.sat->RefusesAtaCommands())
            facts->hostReasons[drive.position] = "no ATA pass-through";
    }
}

// The run proper: the program on the machine, then the exit screen, the
// terminal back, the host's complaint if any, the program's lines (on
// standard error when standard output takes the result).
int RunOnMachine(sim::Machine& machine, TerminalFrontEnd& front, RunOutputs outputs, bool scripted,
                 int argc, char** argv) {
    platform::Install(&machine);
    Outcome outcome = RunProgram(scripted, argc, argv);
    std::string error;
    if (!outputs.log.Write(machine.TextMemory(), kAtExit, &error) && outcome.stopReason.empty()) {
        outcome = {kExitMachineFailure, error};
    }
    outputs.screens.Look(machine.TextMemory(), outputs.commands);
    // Back to the plain terminal first, so the program's closing lines stay
    // on it after the end, as under DOS.
    front.Stop();
    outputs.progress.Finish();
    for (const std::string& line : passthrough::DrivesWithoutAtaCommands(outputs.realDrives)) {
        Complain(line);
    }
    for (const std::string& line : RefusedDriveWrites(machine)) Complain(line);
    if (!outcome.stopReason.empty()) Complain(outcome.stopReason);
    const std::string& lines = machine.StandardOutputText();
    std::FILE* linesTo = outputs.resultToStandardOutput ? stderr : stdout;
    std::fwrite(lines.data(), 1, lines.size(), linesTo);
    std::fflush(linesTo);
    platform::Install(nullptr);
    const int status = outcome.status & kStatusMask;
    if (outputs.result.IsOpen()) {
        outputs.facts.exitStatus = status;
        NoteRealDrives(outputs.realDrives, &outputs.facts);
        if (!outputs.result.WriteRun(outputs.commands, outputs.screens, outputs.facts, &error)) {
            Complain(error);
            return kExitMachineFailure;
        }
    }
    return status;
}

// Takes over the terminal when the run is shown there (`shown`); false
// (and the status in `status`) when it cannot be used.  An unattended run
// needs no screen: a terminal it cannot use (dumb, unknown, no terminfo,
// too small) leaves it without one instead.
bool StartTerminal(TerminalFrontEnd& front, bool unattended, bool* shown, int* status,
                   std::string* message) {
    const auto started = front.Start(message);
    *shown = started == TerminalFrontEnd::StartResult::Started;
    if (*shown || unattended) return true;
    *status = started == TerminalFrontEnd::StartResult::TooSmall ? kExitTerminalTooSmall : kExitStartError;
    return false;
}

// Every input has been checked before this point: the drives' files and the
// output files are made only now.
int StartAndRun(MachineChoice& choice, const passthrough::OpenedRealDrives& realDrives,
                bool terminal, bool scripted, std::vector<sim::ScriptedKey> keys,
                const Settings& settings, int argc, char** argv) {
    TerminalFrontEnd front;
    int status = kExitStartError;
    const bool unattended = argc > 1;
    std::string problem;
    if (terminal && !StartTerminal(front, unattended, &terminal, &status, &problem)) {
        return Refuse(problem, status, settings, &choice.config, argc, argv);
    }
    if (terminal && !choice.config.realTimeGiven) choice.config.realTime = true;
    ChooseStartTime(&choice.config);
    sim::Machine machine(choice.config, choice.options);
    // What talq reports it gathers through the command watch below.
    machine.KeepTrace(false);
    ScreenLog log;
    ResultFile result;
    problem = MachineProblem(machine, choice.name);
    if (problem.empty()) StoppedDuringStart(&problem, &status);
    if (problem.empty() && Given(settings.result) && !result.Open(settings.result, &problem)) {
        // The result file itself refused: nothing more is written.
        RemoveMadeImages(machine);
        front.Stop();
        Complain(problem);
        return kExitStartError;
    }
    if (problem.empty() && Given(settings.screenLog)) log.Open(settings.screenLog, &problem);
    if (!problem.empty()) {
        RemoveMadeImages(machine);
        front.Stop();
        return Refuse(problem, status, settings, &choice.config, argc, argv);
    }
    CommandWatch commands;
    machine.WatchCommands(&commands);
    sim::KeyScript script(std::move(keys));
    if (terminal) {
        front.Attach(machine, commands);
    } else {
        script.Attach(machine);
    }
    // Without a screen, a terminal on standard error follows the tests.
    ProgressLine progress(stderr);
    if (!terminal && !scripted && isatty(STDERR_FILENO)) progress.Attach(machine, commands);
    CheckForStopSignals(machine.GetClock());
    if (log.IsOpen()) LogEachWait(machine, log);
    ScreenWatch screens;
    WatchEachWait(machine, commands, screens);
    const RunOutputs outputs{log,
                             commands,
                             screens,
                             result,
                             progress,
                             realDrives,
                             FactsOf(&choice.config, argc, argv),
                             ResultToStandardOutput(settings)};
    const int ended = RunOnMachine(machine, front, outputs, scripted, argc, argv);
    machine.WatchCommands(nullptr);
    return ended;
}

}  // namespace

int Run(int argc, char** argv) {
    std::string problem;
    switch (CheckCommandLine(argc, argv, &problem)) {
        case CommandLineVerdict::Help:
            std::fputs(kHelpText, stdout);
            return 0;
        case CommandLineVerdict::Version:
            std::fputs(kVersionLine, stdout);
            return 0;
        case CommandLineVerdict::Refused:
            Complain(problem + "; " + kUsageLine);
            return kExitStartError;
        case CommandLineVerdict::Run:
            break;
    }
    const StopSignals signals;
    const Settings settings;
    MachineChoice machine;
    std::string error;
    if (!ChooseMachine(settings.machineFile, &machine, &error)) {
        return Refuse(error, kExitStartError, settings, nullptr, argc, argv);
    }
    // Positions that name a disk of this machine reach it through the
    // kernel's ATA pass-through.
    auto realDrives = std::make_shared<passthrough::OpenedRealDrives>();
    machine.options.deviceFactory = passthrough::MakeDeviceFactory({}, realDrives);
    const bool terminal = WantsTerminal(settings);
    std::vector<sim::ScriptedKey> keys;
    error = terminal ? "" : ParseKeys(settings.keys, &keys);
    if (error.empty()) error = OutputsProblem(settings, machine);
    int status = kExitStartError;
    if (error.empty()) StoppedDuringStart(&error, &status);
    if (!error.empty()) return Refuse(error, status, settings, &machine.config, argc, argv);
    return StartAndRun(machine, *realDrives, terminal, settings.keys != nullptr, std::move(keys),
                       settings, argc, argv);
}

}  // namespace host
