// What a command costs the simulated PC, in CPU time, side by side in one
// run: the program's silent QUICK and COMPREHENSIVE TEST (`talq S C`) on the
// 128 GiB sample machine (machines/full-scan-128g.json) against the
// simulator alone, a whole-drive loop of bare READ VERIFY commands written
// straight to the ports (bench/bare_read_verify.h).  Each round runs the
// three one after the other, all on one processor, so the ratios of a round
// compare runs under the same load; the counters are medians over the rounds (a shared machine's
// CPU time moves by up to a factor of two from one stretch to the next, and a
// best-of-rounds ratio would pair rounds that ran under different load).
//
// BM_ScanCost counters (ns of CPU a command, medians of kRounds rounds):
//   simulator_ns  the bare loop on the same machine
//   program_ns    `talq S C` run in this process on the same machine
//                 (the system on the simulated PC, without talq's host)
//   talq_ns       the talq binary as a child process, the same run (its
//                 whole CPU time, start and result file included)
//   program_ratio, talq_ratio  the median of each round's program_ns and
//                 talq_ns over that round's simulator_ns
//   program_ratio_max, talq_ratio_max  the highest of those ratios
//   commands      the commands `talq S C` sends
//
// BM_BareScan/<GiB> and BM_ProgramScan/<GiB> run one round of the bare loop
// or of the program in process on the sample machine with its drive made
// that size, for an instruction count that does not move with load:
//   valgrind --tool=callgrind --toggle-collect='*RunBareScan*'
//       build/tests/talq_bench --benchmark_filter='BM_BareScan/16/'
//   (one command line)
// (and '*RunProgramInProcess*' with 'BM_ProgramScan/16/'); both report the
// commands, so instructions a command and their ratio follow.
//
// BM_TalqProcess/<GiB> runs `talq S C` as a child on the sample machine with
// its drive made 1, 16 or 128 GiB: cpu_ms (user and system, the best of
// five runs) and peak_rss_mib (its maximum resident size, from GNU time).
//
// Measured and reported, never asserted: `build/tests/talq_bench
// --benchmark_filter='ScanCost|TalqProcess'`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/talq.h"
#include "bench/bare_read_verify.h"
#include "platform/platform.h"
#include "sim/load/machine_file.h"
#include "sim/pc/machine.h"

extern char** environ;

namespace {

constexpr const char* kSample = TALQ_SOURCE_DIR "/machines/full-scan-128g.json";
constexpr uint32_t kSampleSectors = 268435455;
constexpr int kRounds = 7;
constexpr uint32_t kSectorsPerGib = 2097152;

double ProcessCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample machine with its drive made `sectors` long, as a file for
// talq (removed by the destructor) and as a configuration.
class SizedMachine {
public:
    explicit SizedMachine(uint32_t sectors) {
        std::string text = ReadFile(kSample);
        const std::string from = std::to_string(kSampleSectors);
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), std::to_string(sectors));
        char name[] = "/tmp/talq-bench-XXXXXX.json";
        const int fd = mkstemps(name, 5);
        if (fd >= 0) {
            path_ = name;
            if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                path_.clear();
            close(fd);
        }
        sim::LoadMachineFile(kSample, &config_, &error_);
        if (!config_.drives.empty()) config_.drives[0].sectors = sectors;
    }
    ~SizedMachine() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    SizedMachine(const SizedMachine&) = delete;
    SizedMachine& operator=(const SizedMachine&) = delete;

    const std::string& Path() const { return path_; }
    const sim::MachineConfig& Config() const { return config_; }
    // Why the machine could not be made; empty when it was.
    std::string Problem() const {
        if (!error_.empty()) return error_;
        return path_.empty() ? "no machine file could be written" : "";
    }

private:
    std::string path_;
    sim::MachineConfig config_;
    std::string error_;
};

// The sample machine's drive made `gib` GiB long (its own size from 128).
uint32_t SectorsOf(int64_t gib) {
    return gib >= 128 ? kSampleSectors : static_cast<uint32_t>(gib) * kSectorsPerGib;
}

// Keeps this process, and the children it starts, on the processor it runs
// on while it lives.  The processors of a virtual machine do not run at the
// same speed (the host's other work lands on one or the other), so a run in
// this process and the same run as a child measured on different
// processors differ by up to a factor of two either way.
class OneProcessor {
public:
    OneProcessor() {
        pinned_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
        const int processor = sched_getcpu();
        if (!pinned_ || processor < 0) {
            pinned_ = false;
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessor() {
        if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct ChildCost {
    bool ran = false;  // ended by itself with status 0
    double cpuNs = 0;  // its user and system time, and its children's
};

// `program` with `args` and the environment of this process but TALQ_*
// (`extra` added), its output thrown away.
ChildCost Run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& extra) {
    std::vector<std::string> environment = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("TALQ_", 0) != 0) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildCost cost;
    if (spawned != 0) return cost;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return cost;
    const auto ns = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e9 + static_cast<double>(time.tv_usec) * 1e3;
    };
    cost.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.cpuNs = ns(usage.ru_utime) + ns(usage.ru_stime);
    return cost;
}

// `talq S C` on the machine file, unattended and scripted (virtual time).
ChildCost RunTalq(const std::string& machineFile) {
    return Run(TALQ_BINARY, {"S", "C"}, {"TALQ_MACHINE=" + machineFile, "TALQ_KEYS="});
}

// The peak resident size of `talq S C` in bytes, 0 when it cannot be
// measured.  A child's maximum resident size starts from the size of the
// process it was started from (the kernel carries it over the exec), so
// talq is started from GNU time, a small process, which reports it.
double TalqPeakRss(const std::string& machineFile) {
    constexpr const char* kTime = "/usr/bin/time";
    char name[] = "/tmp/talq-bench-rss-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return 0;
    close(fd);
    const ChildCost ran = Run(kTime, {"-f", "%M", "-o", name, TALQ_BINARY, "S", "C"},
                              {"TALQ_MACHINE=" + machineFile, "TALQ_KEYS="});
    const std::string kilobytes = ReadFile(name);
    unlink(name);
    if (!ran.ran || kilobytes.empty()) return 0;
    return std::stod(kilobytes) * 1024;
}

struct InProcessRun {
    int status = -1;
    uint64_t commands = 0;
    double cpuNs = 0;
};

// The same program run on a machine of this process, keeping no command
// trace as talq keeps none.
InProcessRun RunProgramInProcess(const sim::MachineConfig& config) {
    InProcessRun run;
    sim::Machine machine(config);
    machine.KeepTrace(false);
    machine.ObserveCommands([&run](const sim::TraceEntry&) { ++run.commands; });
    platform::Install(&machine);
    auto app = std::make_unique<CTalq>();
    std::string name = "talq";
    std::string s = "S";
    std::string c = "C";
    std::array<char*, 4> argv = {name.data(), s.data(), c.data(), nullptr};
    const double start = ProcessCpuNs();
    try {
        run.status = TalqMain(*app, 3, argv.data());
    } catch (const sim::MachineExit& exit) {
        run.status = exit.status;
    } catch (const sim::KeysExhausted&) {
        run.status = -1;
    }
    run.cpuNs = ProcessCpuNs() - start;
    app.reset();
    platform::Install(nullptr);
    return run;
}

struct BareRun {
    uint64_t commands = 0;
    double cpuNs = 0;
};

BareRun RunBareScan(const sim::MachineConfig& config) {
    sim::Machine machine(config);
    machine.KeepTrace(false);
    platform::Install(&machine);
    BareRun run;
    const double start = ProcessCpuNs();
    run.commands = bench::ScanWholeDrive(config.drives[0].sectors);
    run.cpuNs = ProcessCpuNs() - start;
    platform::Install(nullptr);
    return run;
}

void BM_ScanCost(benchmark::State& state) {
    const SizedMachine machine(kSampleSectors);
    if (!machine.Problem().empty()) {
        state.SkipWithError(machine.Problem().c_str());
        return;
    }
    const OneProcessor sameProcessor;
    std::vector<double> simulator, program, talq, programRatio, talqRatio;
    uint64_t commands = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const BareRun bare = RunBareScan(machine.Config());
            const InProcessRun inProcess = RunProgramInProcess(machine.Config());
            const ChildCost child = RunTalq(machine.Path());
            if (inProcess.status != 0 || !child.ran || inProcess.commands == 0) {
                state.SkipWithError("talq S C did not pass on the sample machine");
                return;
            }
            commands = inProcess.commands;
            simulator.push_back(bare.cpuNs / static_cast<double>(bare.commands));
            program.push_back(inProcess.cpuNs / static_cast<double>(commands));
            talq.push_back(child.cpuNs / static_cast<double>(commands));
            programRatio.push_back(program.back() / simulator.back());
            talqRatio.push_back(talq.back() / simulator.back());
        }
    }
    state.counters["simulator_ns"] = Median(simulator);
    state.counters["program_ns"] = Median(program);
    state.counters["talq_ns"] = Median(talq);
    state.counters["program_ratio"] = Median(programRatio);
    state.counters["talq_ratio"] = Median(talqRatio);
    state.counters["program_ratio_max"] = *std::max_element(programRatio.begin(), programRatio.end());
    state.counters["talq_ratio_max"] = *std::max_element(talqRatio.begin(), talqRatio.end());
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_ScanCost)->Iterations(1)->Unit(benchmark::kSecond);

// One round of the bare loop, or of the program in process, on a drive of
// the benchmark's argument in GiB: for instruction counts (see the top).
// `passed` tells whether the round's run did what it should.
template <typename RunOnce, typename Passed>
void OneRound(benchmark::State& state, RunOnce runOnce, Passed passed) {
    const SizedMachine machine(SectorsOf(state.range(0)));
    if (!machine.Problem().empty()) {
        state.SkipWithError(machine.Problem().c_str());
        return;
    }
    decltype(runOnce(machine.Config())) run;
    for (auto _ : state) run = runOnce(machine.Config());
    if (run.commands == 0 || !passed(run)) {
        state.SkipWithError("the scan did not pass on the sample machine");
        return;
    }
    state.counters["commands"] = static_cast<double>(run.commands);
    state.counters["ns_a_command"] = run.cpuNs / static_cast<double>(run.commands);
}

void BM_BareScan(benchmark::State& state) {
    OneRound(state, RunBareScan, [](const BareRun&) { return true; });
}
BENCHMARK(BM_BareScan)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ProgramScan(benchmark::State& state) {
    OneRound(state, RunProgramInProcess, [](const InProcessRun& run) { return run.status == 0; });
}
BENCHMARK(BM_ProgramScan)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TalqProcess(benchmark::State& state) {
    const SizedMachine machine(SectorsOf(state.range(0)));
    if (!machine.Problem().empty()) {
        state.SkipWithError(machine.Problem().c_str());
        return;
    }
    const OneProcessor sameProcessor;
    double cpu = 1e18;
    double rss = 0;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            const ChildCost child = RunTalq(machine.Path());
            if (!child.ran) {
                state.SkipWithError("talq S C did not pass");
                return;
            }
            cpu = std::min(cpu, child.cpuNs);
        }
        rss = TalqPeakRss(machine.Path());
    }
    state.counters["cpu_ms"] = cpu / 1e6;
    // Missing where GNU time is not installed.
    if (rss > 0) state.counters["peak_rss_mib"] = rss / (1024 * 1024);
}
BENCHMARK(BM_TalqProcess)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
