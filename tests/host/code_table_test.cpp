// The README's tables of error codes and exit statuses, row by row, with
// the sample machines: each code, status word and exit value the tables
// list comes out of a machine file and a key script.  The samples also
// show that TALQ_RESULT and talq-record decode the same record.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

using nlohmann::json;

// Keys of the interactive run: the disclaimer agreed, drive 0 chosen; and
// the quit with its confirmation.
constexpr const char* kStart = "Space Enter Enter ";
constexpr const char* kQuit = " Esc Enter";

std::string SamplePath(const std::string& name) {
    return std::string(TALQ_SOURCE_DIR) + "/machines/" + name;
}

// A copy of a sample whose drives keep their log areas and images in files
// of the test, so a run never writes beside the samples.
class SampleCopy {
public:
    explicit SampleCopy(const std::string& name) : path_(test::TempPath("sample.json")) {
        json machine = json::parse(test::ReadFile(SamplePath(name)));
        for (json& drive : machine["drives"]) {
            const std::string position = std::to_string(drive["position"].get<int>());
            logAreas_.push_back(test::TempPath("drive" + position + ".log"));
            drive["logArea"] = logAreas_.back();
            if (drive.contains("image")) {
                files_.push_back(test::TempPath("drive" + position + ".img"));
                drive["image"] = files_.back();
            }
        }
        std::ofstream(path_) << machine.dump(2);
        files_.push_back(path_);
        files_.insert(files_.end(), logAreas_.begin(), logAreas_.end());
    }
    ~SampleCopy() {
        for (const std::string& file : files_) std::remove(file.c_str());
    }
    const std::string& Path() const { return path_; }
    // The log-area file of the drive at `index` in the machine file.
    const std::string& LogArea(size_t index) const { return logAreas_[index]; }

private:
    std::string path_;
    std::vector<std::string> logAreas_;
    std::vector<std::string> files_;
};

struct SampleRun {
    int status = -1;
    json result;
};

SampleRun RunSample(const SampleCopy& sample, const std::vector<std::string>& args, const std::string& keys) {
    const std::string resultPath = test::TempPath("result.json");
    const test::ProcessResult process = test::RunTalq(
        args, {{"TALQ_MACHINE", sample.Path()}, {"TALQ_KEYS", keys}, {"TALQ_RESULT", resultPath}});
    SampleRun run;
    run.status = process.status;
    run.result = json::parse(test::ReadFile(resultPath), nullptr, false);
    std::remove(resultPath.c_str());
    return run;
}

// The entry of the drive at position 0; null when the run did not touch it.
json Position0(const json& result) {
    for (const json& entry : result["positions"]) {
        if (entry["position"] == 0) return entry;
    }
    return nullptr;
}

// The record each entry says its drive accepted is the one talq-record
// reads from the drive's log-area file after the run.
void ExpectSameRecord(const SampleCopy& sample, const json& result, const std::string& what) {
    for (const json& drive : result["positions"]) {
        if (drive["record"].is_null()) continue;
        // The sample's drives are at positions in file order; find the entry's.
        const json machine = json::parse(test::ReadFile(sample.Path()));
        for (size_t i = 0; i < machine["drives"].size(); ++i) {
            if (machine["drives"][i]["position"] != drive["position"]) continue;
            const test::ProcessResult read =
                test::RunProgram(TALQ_RECORD_BINARY, {"--json", sample.LogArea(i)});
            ASSERT_EQ(read.status, 0) << what << ": " << read.err;
            EXPECT_EQ(drive["record"], json::parse(read.out)) << what;
        }
    }
}

struct Row {
    const char* machine;
    std::vector<std::string> args;
    std::string keys;
    int status;
    const char* code;        // of drive 0; nullptr: no drive tested
    const char* statusWord;  // PASS, FAIL, DONE
};

std::string Interactive(const std::string& dialogKeys) { return kStart + dialogKeys + kQuit; }

TEST(CodeTable, EveryCodeWithItsStatusWord) {
    const Row rows[] = {
        {"codes/A000.json", {}, Interactive("Esc Enter"), 0, "A000L6", "PASS"},
        {"codes/A101.json", {}, Interactive("Enter"), 0, "A101L6", "FAIL"},
        {"codes/A104.json", {}, Interactive("Enter"), 0, "A104L6", "FAIL"},
        {"codes/A198.json", {}, Interactive("Enter"), 0, "A198L6", "FAIL"},
        {"codes/A198-after-one-bad-block.json", {}, Interactive("Enter"), 0, "A198L6", "DONE"},
        {"codes/D202.json", {}, Interactive("Esc Enter"), 0, "D202L6", "DONE"},
        {"codes/D010.json", {}, Interactive("Enter Esc Enter"), 0, "D010L6", "DONE"},
        {"codes/D111.json", {}, Interactive("Enter Enter"), 0, "D111L6", "DONE"},
        {"codes/D198.json", {}, Interactive("Enter Esc Enter Enter"), 0, "D198L6", "DONE"},
        {"codes/B000.json", {}, Interactive("Enter Enter"), 0, "B000L6", "PASS"},
        {"codes/B101.json", {}, Interactive("Enter Enter"), 0, "B101L6", "FAIL"},
        {"codes/B101-after-restoration.json", {}, Interactive("Enter Enter Enter"), 0, "B101L6", "DONE"},
        {"codes/B105.json", {}, Interactive("Enter Enter"), 0, "B105L6", "FAIL"},
        {"codes/B105-after-restoration.json", {}, Interactive("Enter Enter Enter"), 0, "B105L6", "DONE"},
        {"codes/B198.json", {}, Interactive("Enter Enter"), 0, "B198L6", "FAIL"},
        {"codes/E202.json", {}, Interactive("Enter Esc Enter"), 0, "E202L6", "DONE"},
        {"codes/E010.json", {}, Interactive("Enter Enter Enter"), 0, "E010L6", "DONE"},
        {"codes/E111.json", {}, Interactive("Enter Enter Enter"), 0, "E111L6", "DONE"},
        {"codes/E198.json", {}, Interactive("Enter Enter Enter Enter"), 0, "E198L6", "DONE"},
        // The summary run shows its row too.
        {"codes/A101.json", {"C"}, "Enter", 0, "A101L6", "FAIL"},
        {"codes/B000.json", {"Q"}, "Enter", 0, "A000L6", "PASS"},
    };
    for (const Row& row : rows) {
        const std::string what = std::string(row.machine) + " " + row.keys;
        const SampleCopy sample(row.machine);
        const SampleRun run = RunSample(sample, row.args, row.keys);
        EXPECT_EQ(run.status, row.status) << what;
        ASSERT_TRUE(run.result.is_object()) << what;
        const json drive = Position0(run.result);
        ASSERT_TRUE(drive.is_object()) << what << ": " << run.result.dump();
        EXPECT_EQ(drive["tested"], true) << what;
        EXPECT_EQ(drive["code"], row.code) << what;
        EXPECT_EQ(drive["status"], row.statusWord) << what;
        ExpectSameRecord(sample, run.result, what);
    }
}

TEST(CodeTable, EveryExitStatusOfTheRuns) {
    const Row rows[] = {
        {"codes/A000.json", {"Q"}, "Enter", 0, "A000L6", "PASS"},
        {"low-memory.json", {}, "Space Enter", 1, nullptr, nullptr},
        {"low-memory.json", {"C"}, "", 1, nullptr, nullptr},
        {"codes/A000.json", {"S"}, "", 0, "A000L6", "PASS"},
        {"codes/B000.json", {"S", "C"}, "", 0, "B000L6", "PASS"},
        {"codes/A101.json", {"S"}, "", 1, "A101L6", "FAIL"},
        {"codes/B101.json", {"S", "C"}, "", 1, "B101L6", "FAIL"},
        {"codes/A104.json", {"S"}, "", 4, "A104L6", "FAIL"},
        {"codes/A105.json", {"S"}, "", 5, "A105L6", "FAIL"},
        {"codes/B105.json", {"S", "C"}, "", 5, "B105L6", "FAIL"},
        {"codes/A106.json", {"S"}, "", 6, "A106L6", "FAIL"},
        {"codes/A108.json", {"S"}, "", 8, "A108L6", "FAIL"},
        {"codes/A130.json", {"S"}, "", 0x30, "A130L6", "FAIL"},
        {"codes/A131.json", {"S"}, "", 0x31, "A131L6", "FAIL"},
        {"codes/A199.json", {"S"}, "", 0x99, "A199F6", "FAIL"},
        {"codes/A198.json", {"S"}, "", 152, "A198L6", "FAIL"},
        {"codes/B198.json", {"S", "C"}, "", 152, "B198L6", "FAIL"},
        {"no-drives.json", {"S"}, "", 240, nullptr, nullptr},
        {"other-supplier.json", {"S"}, "", 241, nullptr, nullptr},
        {"unsupported-model.json", {"S"}, "", 242, nullptr, nullptr},
        {"codes/A000.json", {"S"}, "+2000:F10 Enter", 243, nullptr, nullptr},
        // 28 s into the run the COMPREHENSIVE TEST is under way.
        {"codes/B000.json", {"S", "C"}, "+29500:F10 Enter", 244, "A000L6", "PASS"},
        {"low-memory.json", {"S"}, "", 246, nullptr, nullptr},
        {"windows.json", {"S", "C"}, "", 247, nullptr, nullptr},
        {"windows.json", {}, "", 0, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        std::string what = row.machine;
        for (const std::string& arg : row.args) what += " " + arg;
        const SampleCopy sample(row.machine);
        const SampleRun run = RunSample(sample, row.args, row.keys);
        EXPECT_EQ(run.status, row.status) << what;
        ASSERT_TRUE(run.result.is_object()) << what;
        EXPECT_EQ(run.result["exitStatus"], row.status) << what;
        if (row.code == nullptr) {
            // No test ran, or an aborted QUICK TEST shows no outcome.
            for (const json& drive : run.result["positions"])
                EXPECT_TRUE(drive["code"].is_null()) << what;
            continue;
        }
        const json drive = Position0(run.result);
        ASSERT_TRUE(drive.is_object()) << what;
        EXPECT_EQ(drive["code"], row.code) << what;
        EXPECT_EQ(drive["status"], row.statusWord) << what;
        ExpectSameRecord(sample, run.result, what);
    }
}

std::vector<std::string> SampleNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(SamplePath(folder).c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.substr(name.size() - 5) == ".json") names.push_back(folder + name);
    }
    closedir(dir);
    return names;
}

// Every sample machine: the QUICK TEST's record as TALQ_RESULT gives it is
// the one talq-record reads from the drive's log area.
TEST(CodeTable, ResultFileAndReaderAgreeOnEverySample) {
    std::vector<std::string> samples = SampleNames("");
    const std::vector<std::string> codes = SampleNames("codes/");
    samples.insert(samples.end(), codes.begin(), codes.end());
    ASSERT_GT(samples.size(), 20u);
    int compared = 0;
    for (const std::string& name : samples) {
        const SampleCopy sample(name);
        const SampleRun run = RunSample(sample, {"S"}, "");
        ASSERT_TRUE(run.result.is_object()) << name;
        for (const json& drive : run.result["positions"])
            compared += drive["record"].is_null() ? 0 : 1;
        ExpectSameRecord(sample, run.result, name);
    }
    EXPECT_GT(compared, 20);
}

}  // namespace
