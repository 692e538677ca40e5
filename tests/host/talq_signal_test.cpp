// A scripted run stopped from outside: every stop signal ends it the same
// way, with "stopped by signal N", 128 + N and the drive files as they were.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "process.h"

namespace {

// A COMPREHENSIVE TEST of a large drive: long enough to be stopped while the
// program works, in virtual time as in real time.
std::string LongRunMachine(bool realTime, const std::string& logArea) {
    const std::string path = test::TempPath("signal_machine.json");
    std::ofstream(path) << R"({"realTime": )" << (realTime ? "true" : "false")
                        << R"(, "drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG",)"
                        << R"( "sectors": 268435455, "logArea": ")" << logArea << R"("}]})";
    return path;
}

TEST(TalqSignals, EveryStopSignalEndsAScriptedRunTheSameWay) {
    struct Case {
        int signal;
        bool realTime;
    };
    const Case cases[] = {
        {SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGQUIT, true}, {SIGTERM, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(strsignal(c.signal)) + (c.realTime ? ", real time" : ", virtual time");
        const std::string logArea = test::TempPath("signal_log_area.bin");
        const std::string previous(1536, '\x11');
        std::ofstream(logArea, std::ios::binary) << previous;
        const std::string machine = LongRunMachine(c.realTime, logArea);
        const std::map<std::string, std::string> env{{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}};
        // Real time: the run is paced to the wall clock, so once it catches
        // the signal it is still at its first steps whatever the speed.
        // Virtual time may end in a moment: there the signal is pending
        // before the run begins and is seen at its first look.
        test::ProcessLimits limits;
        if (!c.realTime) limits.pendingSignal = c.signal;
        test::StartedTalq talq({"S", "C"}, env, limits);
        if (c.realTime) {
            ASSERT_TRUE(talq.WaitUntilCatching(c.signal)) << name << ": ended before catching it";
            talq.Signal(c.signal);
        }
        const test::ProcessResult result = talq.Wait();
        EXPECT_EQ(result.killedBy, 0) << name;
        EXPECT_EQ(result.status, 128 + c.signal) << name;
        EXPECT_EQ(result.err, "talq: stopped by signal " + std::to_string(c.signal) + "\n") << name;
        EXPECT_EQ(test::ReadFile(logArea), previous) << name << ": no record was due yet";
        std::remove(logArea.c_str());
        std::remove(machine.c_str());
    }
}

// A stop signal that arrives while the run starts (here pending before
// talq even runs: the earliest it can come) ends it before the program
// sends a drive anything: no program lines, no drive file made, a result
// that says the start was stopped, the signal's status.
TEST(TalqSignals, ASignalDuringTheStartEndsItBeforeTheProgram) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string name = strsignal(signal);
        const std::string image = test::TempPath("start_signal.img");
        const std::string logArea = test::TempPath("start_signal.log");
        const std::string result = test::TempPath("start_signal.json");
        const std::string machine = test::TempPath("start_signal_machine.json");
        std::ofstream(machine)
            << R"({"drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG", "sectors": 1000,)"
            << R"( "image": ")" << image << R"(", "logArea": ")" << logArea << R"("}]})";
        test::ProcessLimits limits;
        limits.pendingSignal = signal;
        const test::ProcessResult run = test::RunTalq(
            {"S"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}, {"TALQ_RESULT", result}}, limits);
        const std::string line = "stopped by signal " + std::to_string(signal);
        EXPECT_EQ(run.killedBy, 0) << name;
        EXPECT_EQ(run.status, 128 + signal) << name;
        EXPECT_EQ(run.err, "talq: " + line + "\n") << name;
        EXPECT_EQ(run.out, "") << name << ": the program never ran";
        EXPECT_FALSE(test::FileExists(image)) << name;
        EXPECT_FALSE(test::FileExists(logArea)) << name;
        const nlohmann::json summary =
            nlohmann::json::parse(test::ReadFile(result), nullptr, false);
        EXPECT_EQ(summary["exitStatus"], 128 + signal) << name;
        EXPECT_EQ(summary["refused"], line) << name;
        for (const std::string& file : {image, logArea, result, machine}) std::remove(file.c_str());
    }
}

// Under nohup the HUP of a closed terminal is ignored, and stays ignored:
// the run goes on until something else stops it.
TEST(TalqSignals, ASignalTheParentIgnoredStaysIgnored) {
    const std::string logArea = test::TempPath("nohup_log_area.bin");
    const std::string machine = LongRunMachine(true, logArea);
    test::ProcessLimits limits;
    limits.ignoredSignal = SIGHUP;
    test::StartedTalq talq({"S", "C"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}}, limits);
    ASSERT_TRUE(talq.WaitUntilCatching(SIGTERM));
    talq.Signal(SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(talq.Ended()) << "HUP stopped it";
    talq.Signal(SIGTERM);
    const test::ProcessResult result = talq.Wait();
    EXPECT_EQ(result.status, 128 + SIGTERM);
    std::remove(logArea.c_str());
    std::remove(machine.c_str());
}

}  // namespace
