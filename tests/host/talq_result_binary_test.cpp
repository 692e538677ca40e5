// TALQ_RESULT: the summary talq writes after a run, for scripts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process.h"

namespace {

using nlohmann::json;

// Both strings go into the machine file as they stand, so each must be a whole JSON list with its
// brackets, such as [1000], and a fault name needs its own quotes inside.
struct Drive0 {
    const char* faults;      // JSON list
    const char* badSectors;  // JSON list
};

// The entry of one position in a result; null when the run did not touch it.
json EntryOf(const json& result, int position) {
    // The entries are searched by their position field, because the place in the array need not
    // equal the position: a run may list position 2 alone.
    for (const json& entry : result["positions"]) {
        if (entry["position"] == position) return entry;
    }
    // nullptr converts to a JSON null. Tests that assert is_object first get a readable failure;
    // reading a key of a const null throws, which also fails the test.
    return nullptr;
}

std::string Machine(const Drive0& drive, const std::string& logArea) {
    const std::string path = test::TempPath("result_machine.json");
    // The texts are joined without escaping, so the log path must hold no quote or backslash. The
    // stream is a temporary that closes at the semicolon, which puts the whole file on disk before
    // the path is returned.
    std::ofstream(path) << R"({"drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG",)"
                        << R"( "serial": "ZV80A1234567", "firmware": "KR6.20A", "sectors": 600000,)"
                        << R"( "faults": )" << drive.faults << R"(, "badSectors": )" << drive.badSectors
                        << R"(, "logArea": ")" << logArea << R"("}]})";
    return path;
}

// exitStatus belongs to the talq process, while code and status belong to drive 0, and they need
// not agree. The null pointers stand for a JSON null in the result, which is not the same as an
// empty string. saved tells whether the log area must hold a record that the reader can decode.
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
    // In the silent rows the exit status follows the outcome: 152 for the refused record, 243 for
    // the abort. The interactive and summary rows exit with 0 even where the drive shows DONE or
    // FAIL, so a script has to read the result there. An aborted test is still listed in tests,
    // although it gives no code. The summary run asks for C, but after the buffer mismatch only
    // the QUICK TEST is listed.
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
        // The last argument turns exceptions off: a missing or broken result becomes a discarded
        // value, which is not an object, so the next assertion fails with the scenario's name.
        const json result = json::parse(test::ReadFile(resultPath), nullptr, false);
        ASSERT_TRUE(result.is_object()) << s.name;
        EXPECT_EQ(result["format"], 2) << s.name;
        EXPECT_EQ(result["exitStatus"], s.exitStatus) << s.name;
        EXPECT_TRUE(result["refused"].is_null()) << s.name;
        const json drive = EntryOf(result, 0);
        ASSERT_TRUE(drive.is_object()) << s.name << ": " << result.dump(1);
        EXPECT_EQ(drive["tested"], true) << s.name;
        EXPECT_TRUE(drive["notTested"].is_null()) << s.name;
        EXPECT_TRUE(drive["device"].is_null()) << s.name;
        EXPECT_EQ(drive["model"], "ZORVALE KRL6080AVEG") << s.name;
        EXPECT_EQ(drive["serial"], "ZV80A1234567") << s.name;
        // The pointer is tested before a json is made from it, because building a string from a
        // null pointer is undefined. Both branches are json, so a null is compared as a value like
        // any other.
        EXPECT_EQ(drive["code"], s.code ? json(s.code) : json(nullptr)) << s.name;
        EXPECT_EQ(drive["status"], s.status ? json(s.status) : json(nullptr)) << s.name;
        EXPECT_EQ(drive["dialog"], s.dialog ? json(s.dialog) : json(nullptr)) << s.name;
        EXPECT_EQ(drive["recordSaved"], s.saved) << s.name;
        EXPECT_EQ(drive["tests"], json(s.tests)) << s.name;
        // Here the drive's log area is read back by the other program. The two JSON objects must
        // be equal in full, so a field added to or changed in only one of the programs fails here.
        // A scenario without a saved record has nothing to read back.
        if (s.saved) {
            const test::ProcessResult read = test::RunProgram(TALQ_RECORD_BINARY, {"--json", logArea});
            ASSERT_EQ(read.status, 0) << s.name << ": " << read.err;
            EXPECT_EQ(drive["record"], json::parse(read.out)) << s.name;
            EXPECT_EQ(drive["code"], drive["record"]["code"]) << s.name;
        }
        for (const std::string& file : {logArea, machine, resultPath}) std::remove(file.c_str());
    }
}

// The same bad sector as in the interactive scenario above, but in a silent run: it exits with 1
// and gives A101L0, where the declined restoration gave D202L0.
TEST(TalqResult, OneBadBlockGivesItsLba) {
    const std::string logArea = test::TempPath("result.log");
    const std::string machine = Machine({"[]", "[1000]"}, logArea);
    const std::string resultPath = test::TempPath("result.json");
    const test::ProcessResult run = test::RunTalq(
        {"S"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}, {"TALQ_RESULT", resultPath}});
    ASSERT_EQ(run.status, 1) << run.err;
    const json drive = EntryOf(json::parse(test::ReadFile(resultPath)), 0);
    EXPECT_EQ(drive["code"], "A101L0");
    ASSERT_FALSE(drive["badBlocks"].empty());
    // A braced list of name and value pairs becomes a JSON object. The comparison covers the whole
    // object, so an extra field in the entry would fail too.
    EXPECT_EQ(drive["badBlocks"][0], json({{"lba", 1000}, {"restored", false}}));
    // The test fixes no length of time; it only asks that the summary and the record give the same
    // one.
    EXPECT_EQ(drive["durations"]["quick"], drive["record"]["quickTest"]["duration"]);
    for (const std::string& file : {logArea, machine, resultPath}) std::remove(file.c_str());
}

// Each position the run touched says why it was not tested, from what the
// program showed: its row, the box refusing it, or the silent run's status.
TEST(TalqResult, WhyAPositionWasNotTested) {
    // These are single entries of the drives list. The cases join them with a comma and the loop
    // adds the brackets, so each must be a complete object without a comma at its end.
    const std::string kOther =
        R"({"position": 0, "model": "TORVIK TD120A", "serial": "T1", "sectors": 1000})";
    const std::string kUnsupported =
        R"({"position": 0, "model": "ZORVALE KX0001", "serial": "U1", "sectors": 1000})";
    // This drive sits at position 1 so that it can share a machine with the one at position 0.
    const std::string kSupported =
        R"({"position": 1, "model": "ZORVALE KRL6080AVEG", "serial": "S1", "sectors": 600000})";
    // reasons must name each position the run is expected to report, not just the interesting
    // ones. The same causes that give a silent run 240, 241 or 242 leave a summary run at 0, so
    // there the reason is found only in the result.
    const struct {
        const char* name;
        std::string drives;
        std::vector<std::string> args;
        const char* keys;
        int status;
        std::map<int, json> reasons;  // position -> notTested
    } cases[] = {
        {"silent, no drive", "", {"S"}, "", 240, {{0, "no drive"}}},
        {"silent, other supplier", kOther, {"S"}, "", 241, {{0, "other supplier"}}},
        {"silent, unsupported model", kUnsupported, {"S"}, "", 242, {{0, "unsupported model"}}},
        {"summary run, unsupported model",
         kUnsupported,
         {"Q"},
         "Enter",
         0,
         {{0, "unsupported model"}}},
        {"summary run, no drive", "", {"C"}, "Enter", 0, {{0, "no drive"}}},
        // Drive 1 is testable but not chosen; the program looks no further
        // than position 2 on a channel where nothing answers.
        {"interactive",
         kOther + ", " + kSupported,
         {},
         "Space Enter Esc Enter",
         0,
         {{0, "other supplier"}, {1, "not selected"}, {2, "no drive"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string machine = test::TempPath("reasons_machine.json");
        std::ofstream(machine) << R"({"drives": [)" << c.drives << "]}";
        const std::string resultPath = test::TempPath("result.json");
        const test::ProcessResult run = test::RunTalq(
            c.args,
            {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", c.keys}, {"TALQ_RESULT", resultPath}});
        EXPECT_EQ(run.status, c.status) << run.err;
        const json result = json::parse(test::ReadFile(resultPath));
        // The loop below looks up only the expected positions, so an extra one would go unseen
        // without this count. The interactive case expects three entries, for positions 0, 1 and
        // 2.
        ASSERT_EQ(result["positions"].size(), c.reasons.size()) << result.dump(1);
        for (const auto& [position, reason] : c.reasons) {
            const json entry = EntryOf(result, position);
            EXPECT_EQ(entry["notTested"], reason) << position;
            EXPECT_EQ(entry["tested"], false) << position;
            // tests must be an empty list and not null, so a script can loop over it without a
            // check, while a record that does not exist is null.
            EXPECT_EQ(entry["tests"], json::array()) << position;
            EXPECT_TRUE(entry["record"].is_null()) << position;
        }
        std::remove(resultPath.c_str());
        std::remove(machine.c_str());
    }
}

// Every user sector written, with the restoration it belonged to, from the
// commands the drive took.  The drive's middle lies outside the QUICK
// TEST's scans.
TEST(TalqResult, SectorsWrittenByEachRestoration) {
    // The drive has 2000000 sectors. Sector 200000 is found by the QUICK TEST, while 1000000 and
    // 1000100, at the middle, are left for the COMPREHENSIVE TEST, so the place of the bad sector
    // decides which restoration is offered. The last case has the same bad sector as the first but
    // declines, and must show no write at all.
    const struct {
        const char* name;
        const char* badSectors;
        const char* keys;  // after the disclaimer and the choice of drive 0
        const char* code;
        // json::array keeps the outer braces a list even with a single entry, while the inner
        // braces of name and value pairs become objects.
        json written;
    } cases[] = {
        {"after the QUICK TEST", "[200000]", "Enter Esc Enter Esc Enter", "D010L0",
         json::array(
             {{{"lba", 200000}, {"sectors", 1}, {"restoration", "quick"}, {"accepted", true}}})},
        {"after the COMPREHENSIVE TEST", "[1000000, 1000100]", "Enter Enter Enter Esc Enter",
         "E010L0",
         json::array({{{"lba", 1000000},
                       {"sectors", 1},
                       {"restoration", "comprehensive"},
                       {"accepted", true}},
                      {{"lba", 1000100},
                       {"sectors", 1},
                       {"restoration", "comprehensive"},
                       {"accepted", true}}})},
        {"restoration declined", "[200000]", "Esc Enter Esc Enter", "D202L0", json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string logArea = test::TempPath("result.log");
        const std::string machine = test::TempPath("restore_machine.json");
        std::ofstream(machine) << R"({"drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG",)"
                               << R"( "serial": "ZV80A1234567", "sectors": 2000000, "badSectors": )"
                               << c.badSectors << R"(, "logArea": ")" << logArea << R"("}]})";
        const std::string resultPath = test::TempPath("result.json");
        const test::ProcessResult run =
            test::RunTalq({}, {{"TALQ_MACHINE", machine},
                               {"TALQ_KEYS", std::string("Space Enter Enter ") + c.keys},
                               {"TALQ_RESULT", resultPath}});
        EXPECT_EQ(run.status, 0) << run.err;
        const json drive = EntryOf(json::parse(test::ReadFile(resultPath)), 0);
        EXPECT_EQ(drive["code"], c.code);
        // Lists compare in order and in full, so the writes must come as 1000000 and then 1000100,
        // and one sector written beyond those expected fails the test.
        EXPECT_EQ(drive["sectorsWritten"], c.written);
        for (const std::string& file : {logArea, machine, resultPath}) std::remove(file.c_str());
    }
}

// TALQ_RESULT=- puts the result alone on standard output; the program's
// lines go to standard error.
TEST(TalqResult, StandardOutputHoldsTheResultAlone) {
    const std::string logArea = test::TempPath("result.log");
    const std::string machine = Machine({"[]", "[]"}, logArea);
    const test::ProcessResult run = test::RunTalq(
        {"Q"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", "Enter"}, {"TALQ_RESULT", "-"}});
    EXPECT_EQ(run.status, 0) << run.err;
    // The parser takes the text only if the whole of it is one JSON value, so a single program
    // line on standard output would make this fail.
    const json result = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << run.out;
    EXPECT_EQ(EntryOf(result, 0)["code"], "A000L0");
    EXPECT_NE(run.err.find("Thank you for using TALQ."), std::string::npos) << run.err;
    for (const std::string& file : {logArea, machine}) std::remove(file.c_str());
}

// A run refused before the program starts replaces an earlier result with
// one that says so; a result file that is a drive's image is left alone.
TEST(TalqResult, ARefusedRunReplacesTheResult) {
    const std::string resultPath = test::TempPath("result.json");
    const std::string image = test::TempPath("refused.img");
    const std::string badField = test::TempPath("refused_machine.json");
    // The whole machine is turned down, so the result is expected to list no position, not even
    // the 0 of the first entry.
    std::ofstream(badField) << R"({"drives": [{"position": 0, "sectors": 1000}, {"position": 7}]})";
    const std::string imageMachine = test::TempPath("image_machine.json");
    // The image does not exist yet. The refused runs must not create it, which is checked after
    // each of them; only then does the test write it itself.
    std::ofstream(imageMachine) << R"({"drives": [{"position": 2, "sectors": 1000, "image": ")"
                                << image << R"("}]})";
    // An existing folder cannot be opened as a log file for writing, whoever runs the test.
    const std::string screenDir = ::testing::TempDir();
    const struct {
        const char* name;
        std::map<std::string, std::string> env;
        std::vector<int> positions;
    } cases[] = {
        {"bad machine field", {{"TALQ_MACHINE", badField}}, {}},
        {"bad key script", {{"TALQ_MACHINE", imageMachine}, {"TALQ_KEYS", "Bogus"}}, {2}},
        {"screen log a folder",
         {{"TALQ_MACHINE", imageMachine}, {"TALQ_SCREEN_LOG", screenDir}},
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier result is planted anew for each case. It has no exitStatus and no refused,
        // so a run that left it in place could not pass the checks below.
        std::ofstream(resultPath) << R"({"earlier": "run"})";
        std::map<std::string, std::string> env = c.env;
        env["TALQ_RESULT"] = resultPath;
        // The keys are filled in only when the case has none of its own; otherwise the bad key
        // script would be overwritten and the run not refused.
        if (env.count("TALQ_KEYS") == 0) env["TALQ_KEYS"] = "";
        const test::ProcessResult run = test::RunTalq({"S"}, env);
        EXPECT_EQ(run.status, 2);
        const json result = json::parse(test::ReadFile(resultPath), nullptr, false);
        ASSERT_TRUE(result.is_object()) << test::ReadFile(resultPath);
        EXPECT_EQ(result["exitStatus"], 2);
        ASSERT_TRUE(result["refused"].is_string());
        // Standard error must hold exactly this one line, so the reason in the result and the one
        // shown to the user cannot drift apart.
        EXPECT_EQ("talq: " + result["refused"].get<std::string>() + "\n", run.err);
        ASSERT_EQ(result["positions"].size(), c.positions.size());
        for (size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_EQ(result["positions"][i]["position"], c.positions[i]);
            EXPECT_EQ(result["positions"][i]["notTested"], "refused");
        }
        EXPECT_FALSE(std::ifstream(image).good()) << "no image made";
    }
    // The result named as the drive's image: refused, and nothing written.
    std::ofstream(image) << "user data";
    // The refusal cannot be told in the result here, since that file is the drive's image, so the
    // exit status and the unchanged bytes are what is checked.
    const test::ProcessResult run = test::RunTalq(
        {"S"}, {{"TALQ_MACHINE", imageMachine}, {"TALQ_KEYS", ""}, {"TALQ_RESULT", image}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test::ReadFile(image), "user data");
    for (const std::string& file : {resultPath, image, badField, imageMachine})
        std::remove(file.c_str());
}

// Two runs at once naming one result file: each replaces it whole, so it
// holds one run's whole result after both, and no new file either wrote
// beside it is left.
TEST(TalqResult, TwoRunsOnOneResultFileLeaveOneWholeResult) {
    // The runs get a folder of their own so that its whole listing can be compared at the end. The
    // machine files lie outside it and are removed one by one.
    const std::string folder = test::TempPath("two_runs");
    std::filesystem::create_directories(folder);
    const std::string resultPath = folder + "/result.json";
    std::vector<std::string> machines;
    // Held by pointer, so a run that has started is not moved when the vector grows.
    std::vector<std::unique_ptr<test::StartedTalq>> runs;
    for (const char* name : {"a", "b"}) {
        machines.push_back(Machine({"[]", "[]"}, folder + "/" + name + ".log"));
        runs.push_back(std::make_unique<test::StartedTalq>(
            std::vector<std::string>{"S"},
            std::map<std::string, std::string>{{"TALQ_MACHINE", machines.back()},
                                               {"TALQ_KEYS", ""},
                                               {"TALQ_RESULT", resultPath}}));
    }
    // Waiting begins only after both have been started; waiting inside the loop above would run
    // them one after the other and test nothing shared. Neither may fail because of the other.
    for (auto& run : runs) EXPECT_EQ(run->Wait().status, 0);
    const json result = json::parse(test::ReadFile(resultPath), nullptr, false);
    ASSERT_TRUE(result.is_object()) << test::ReadFile(resultPath);
    EXPECT_EQ(result["exitStatus"], 0);
    EXPECT_EQ(EntryOf(result, 0)["code"], "A000L0");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    // The parentheses around the vector keep the macro from splitting its braces at the commas.
    EXPECT_EQ(left, (std::vector<std::string>{"a.log", "b.log", "result.json"}));
    std::filesystem::remove_all(folder);
    for (const std::string& machine : machines) std::remove(machine.c_str());
}

// The folder of the result does not exist, so the file cannot be created. The run must say so at
// the start with status 2, not after a test whose result would then be lost.
TEST(TalqResult, UnwritableFileStopsTheRunBeforeItStarts) {
    const test::ProcessResult run =
        test::RunTalq({"S"}, {{"TALQ_KEYS", ""}, {"TALQ_RESULT", "/nonexistent/result.json"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("TALQ_RESULT"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
