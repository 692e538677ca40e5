// TALQ_RESULT: the summary talq writes after a run, for scripts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "process.h"

namespace {

using nlohmann::json;

struct Drive0 {
    const char* faults;      // JSON list
    const char* badSectors;  // JSON list
};

std::string Machine(const Drive0& drive, const std::string& logArea) {
    const std::string path = test::TempPath("result_machine.json");
    std::ofstream(path) << R"({"drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG",)"
                        << R"( "serial": "ZV80A1234567", "firmware": "KR6.20A", "sectors": 600000,)"
                        << R"( "faults": )" << drive.faults << R"(, "badSectors": )" << drive.badSectors
                        << R"(, "logArea": ")" << logArea << R"("}]})";
    return path;
}

struct Scenario {
    const char* name;
    Drive0 drive;
    std::vector<std::string> args;
    const char* keys;
    int exitStatus;
    const char* code;    // nullptr: null in the result
    const char* status;  // nullptr: null
    const char* dialog;  // nullptr: null
    bool saved;
    std::vector<std::string> tests;
};

// Each run's result names the drive, the code and status as the program
// shows them (or, in the silent run, as its status and record tell), and
// the record on the drive decoded as talq-record decodes it.
TEST(TalqResult, SummaryOfEachTestedDrive) {
    const Scenario scenarios[] = {
        {"silent, both tests clean", {"[]", "[]"}, {"S", "C"}, "", 0, "B000L0", "PASS", nullptr, true,
         {"quick", "comprehensive"}},
        {"silent, record refused", {R"(["log-write-refused"])", "[]"}, {"S"}, "", 152, "A198L0", "FAIL",
         nullptr, false, {"quick"}},
        {"silent, QUICK TEST aborted", {"[]", "[]"}, {"S"}, "+2000:F10 Enter", 243, nullptr, nullptr, nullptr,
         false, {"quick"}},
        {"interactive, one bad block, restoration declined", {"[]", "[1000]"}, {},
         "Space Enter Enter Esc Enter Esc Enter", 0, "D202L0", "DONE", "WARNING", true, {"quick"}},
        {"interactive, clean QUICK TEST, COMPREHENSIVE declined", {"[]", "[]"}, {},
         "Space Enter Enter Esc Enter Esc Enter", 0, "A000L0", "PASS", "PASS", true, {"quick"}},
        {"summary run, buffer mismatch", {R"(["buffer-corrupt"])", "[]"}, {"C"}, "Enter", 0, "A108L0",
         "FAIL", nullptr, true, {"quick"}},
    };
    for (const Scenario& s : scenarios) {
        const std::string logArea = test::TempPath("result.log");
        const std::string machine = Machine(s.drive, logArea);
        const std::string resultPath = test::TempPath("result.json");
        const test::ProcessResult run = test::RunTalq(
            s.args, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", s.keys}, {"TALQ_RESULT", resultPath}});
        EXPECT_EQ(run.status, s.exitStatus) << s.name << ": " << run.err;
        const json result = json::parse(test::ReadFile(resultPath), nullptr, false);
        ASSERT_TRUE(result.is_object()) << s.name;
        EXPECT_EQ(result["exitStatus"], s.exitStatus) << s.name;
        ASSERT_EQ(result["drives"].size(), 1u) << s.name << ": " << result.dump(1);
        const json& drive = result["drives"][0];
        EXPECT_EQ(drive["position"], 0) << s.name;
        EXPECT_EQ(drive["serial"], "ZV80A1234567") << s.name;
        EXPECT_EQ(drive["code"], s.code ? json(s.code) : json(nullptr)) << s.name;
        EXPECT_EQ(drive["status"], s.status ? json(s.status) : json(nullptr)) << s.name;
        EXPECT_EQ(drive["dialog"], s.dialog ? json(s.dialog) : json(nullptr)) << s.name;
        EXPECT_EQ(drive["recordSaved"], s.saved) << s.name;
        EXPECT_EQ(drive["tests"], json(s.tests)) << s.name;
        if (s.saved) {
            const test::ProcessResult read = test::RunProgram(TALQ_RECORD_BINARY, {"--json", logArea});
            ASSERT_EQ(read.status, 0) << s.name << ": " << read.err;
            EXPECT_EQ(drive["record"], json::parse(read.out)) << s.name;
            EXPECT_EQ(drive["code"], drive["record"]["code"]) << s.name;
        }
        for (const std::string& file : {logArea, machine, resultPath}) std::remove(file.c_str());
    }
}

TEST(TalqResult, OneBadBlockGivesItsLba) {
    const std::string logArea = test::TempPath("result.log");
    const std::string machine = Machine({"[]", "[1000]"}, logArea);
    const std::string resultPath = test::TempPath("result.json");
    const test::ProcessResult run = test::RunTalq(
        {"S"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}, {"TALQ_RESULT", resultPath}});
    ASSERT_EQ(run.status, 1) << run.err;
    const json drive = json::parse(test::ReadFile(resultPath))["drives"][0];
    EXPECT_EQ(drive["code"], "A101L0");
    ASSERT_FALSE(drive["badBlocks"].empty());
    EXPECT_EQ(drive["badBlocks"][0], json({{"lba", 1000}, {"restored", false}}));
    EXPECT_EQ(drive["durations"]["quick"], drive["record"]["quickTest"]["duration"]);
    for (const std::string& file : {logArea, machine, resultPath}) std::remove(file.c_str());
}

// Nothing tested: no drive in the list, the status still there.
TEST(TalqResult, NoDriveTested) {
    const std::string resultPath = test::TempPath("result.json");
    const std::string machine = test::TempPath("empty_machine.json");
    std::ofstream(machine) << R"({"drives": []})";
    const test::ProcessResult run = test::RunTalq(
        {"S"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}, {"TALQ_RESULT", resultPath}});
    EXPECT_EQ(run.status, 240);
    const json result = json::parse(test::ReadFile(resultPath));
    EXPECT_EQ(result, json({{"arguments", {"S"}}, {"exitStatus", 240}, {"drives", json::array()}}));
    std::remove(resultPath.c_str());
    std::remove(machine.c_str());
}

TEST(TalqResult, UnwritableFileStopsTheRunBeforeItStarts) {
    const test::ProcessResult run =
        test::RunTalq({"S"}, {{"TALQ_KEYS", ""}, {"TALQ_RESULT", "/nonexistent/result.json"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("TALQ_RESULT"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
