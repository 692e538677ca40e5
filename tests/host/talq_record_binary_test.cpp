// talq-record on the log areas real talq runs leave behind, and on files
// that hold no record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

using test::ProcessResult;

// Each test runs the reader as a program of its own through here and judges it by exit status,
// standard output and standard error. The first test reads what a real silent talq run wrote, so
// the writer and the reader are checked against each other.
ProcessResult RunRecord(const std::vector<std::string>& args) {
    return test::RunProgram(TALQ_RECORD_BINARY, args);
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One drive at position 0 whose log area lives in a file of the test.
std::string MachineWithLogArea(const std::string& model, const std::string& logArea,
                               const std::string& badSectors) {
    const std::string path = test::TempPath("record_machine.json");
    // The pieces are joined without JSON escaping, so model and path must hold no quote or
    // backslash. badSectors is the inside of the list: 4000 becomes [4000]. The temporary stream
    // closes at the end of the statement, so the file is complete before talq opens it.
    std::ofstream(path) << R"({"drives": [{"position": 0, "model": ")" << model
                        << R"(", "serial": "ZR00A0000123", "firmware": "F1", "sectors": 600000,)"
                        << R"( "badSectors": [)" << badSectors << R"(], "logArea": ")" << logArea
                        << R"("}]})";
    return path;
}

// talqStatus is the exit status of the talq run, while status is the word in the record. The
// reader itself must exit with 0 even when that word is FAIL.
struct Written {
    const char* name;
    const char* model;
    const char* badSectors;
    std::vector<std::string> args;
    int talqStatus;
    const char* form;
    const char* code;
    const char* status;
    int badBlocks;
};

// The silent run writes a record; the reader gives back what the run
// decided, in both forms, for a person and for a script.
TEST(TalqRecordBinary, ReadsTheRecordATestLeftOnTheDrive) {
    const Written cases[] = {
        {"compact, clean QUICK and COMPREHENSIVE", "ZORVALE KRL6080AVEG", "", {"S", "C"}, 0, "compact",
         "B000L0", "PASS", 0},
        {"extended, bad block in the QUICK TEST", "ZORVALE KWF4160EG", "4000", {"S"}, 1, "extended",
         "A101F0", "FAIL", 1},
    };
    for (const Written& c : cases) {
        const std::string logArea = test::TempPath("record.log");
        const std::string machine = MachineWithLogArea(c.model, logArea, c.badSectors);
        const ProcessResult run = test::RunTalq(c.args, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}});
        ASSERT_EQ(run.status, c.talqStatus) << c.name << ": " << run.err;

        const ProcessResult text = RunRecord({logArea});
        EXPECT_EQ(text.status, 0) << c.name << ": " << text.err;
        EXPECT_TRUE(Holds(text.out, std::string(c.form) + " form")) << c.name << ": " << text.out;
        EXPECT_TRUE(Holds(text.out, c.code)) << c.name << ": " << text.out;
        EXPECT_TRUE(Holds(text.out, c.model)) << c.name << ": " << text.out;

        const ProcessResult json = RunRecord({"--json", logArea});
        ASSERT_EQ(json.status, 0) << c.name << ": " << json.err;
        const auto decoded = nlohmann::json::parse(json.out);
        EXPECT_EQ(decoded["form"], c.form) << c.name;
        EXPECT_EQ(decoded["code"], c.code) << c.name;
        EXPECT_EQ(decoded["status"], c.status) << c.name;
        EXPECT_EQ(decoded["serial"], "ZR00A0000123") << c.name;
        EXPECT_EQ(decoded["position"], 0) << c.name;
        EXPECT_EQ(decoded["drives"][0], "tested") << c.name;
        // badBlocks is a lower bound. This has to be an ASSERT, because indexing an empty const
        // array below is undefined.
        ASSERT_GE(decoded["badBlocks"].size(), static_cast<size_t>(c.badBlocks)) << c.name;
        if (c.badBlocks > 0) {
            EXPECT_EQ(decoded["badBlocks"][0]["lba"], 4000) << c.name;
        }
        std::remove(logArea.c_str());
        std::remove(machine.c_str());
    }
}

// The refusal test keeps three of these files at once under one name, so it relies on TempPath
// giving a different path for each call.
std::string FileOf(const std::vector<uint8_t>& bytes) {
    const std::string path = test::TempPath("record_input.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// In the rows, status 1 goes with a file that was read but holds no record, and 2 with an argument
// or a path the reader will not take.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* said;  // on standard error
};

TEST(TalqRecordBinary, RefusesWhatIsNotARecordAndBadArguments) {
    const std::string neverWritten = FileOf(std::vector<uint8_t>(1536, 0));
    const std::string shortFile = FileOf(std::vector<uint8_t>(100, 0xFF));
    // This file must fail on its signature and not on its size, so 512 bytes have to be enough to
    // get past the size check that stops the 100-byte file.
    std::vector<uint8_t> foreign(512, 0xFF);
    foreign[0] = 'M', foreign[1] = 'Z';
    const std::string foreignFile = FileOf(foreign);
    const std::string fifo = test::TempPath("record.fifo");
    // Nothing writes to this FIFO, so a plain open for reading would block and hang the test. It
    // is removed at the end because mkfifo fails on a name that exists.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The hex escape in one name ends at the bracket, so the argument holds an ESC byte followed
    // by [2Jx. The message must show a ? in its place, or the name could steer the terminal.
    const Refusal cases[] = {
        // Never waited on, never read for a size it does not have.
        {"a FIFO", {fifo}, 2, "record.fifo: is not a regular file"},
        {"a file of the kernel", {"/proc/self/status"}, 1, "/proc/self/status"},
        {"a name with an escape sequence", {"/nonexistent/\x1b[2Jx"}, 2, "/nonexistent/?[2Jx"},
        {"never written", {neverWritten}, 1, "never written"},
        {"short file", {shortFile}, 1, "100 bytes"},
        {"wrong signature", {"--json", foreignFile}, 1, "signature"},
        {"missing file", {"/nonexistent/drive0.log"}, 2, "/nonexistent/drive0.log"},
        {"no file", {"--json"}, 2, "no file"},
        {"unknown option", {"--xml", neverWritten}, 2, "--xml"},
        {"bad form", {"--form", "big", neverWritten}, 2, "--form"},
        // A device is checked as talq checks it, before anything is sent.
        {"a device that is not a disk",
         {"/dev/null"},
         2,
         "/dev/null: refused: not a disk (a character device that is not SCSI generic)"},
        {"a form for a device", {"--form", "compact", "/dev/null"}, 2, "--form is for files"},
    };
    for (const Refusal& c : cases) {
        const ProcessResult result = RunRecord(c.args);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_TRUE(Holds(result.err, c.said)) << c.name << ": " << result.err;
        // A refusal leaves standard output empty even with --json, so a script finds no half-made
        // answer there.
        EXPECT_EQ(result.out, "") << c.name;
    }
    std::remove(fifo.c_str());
}

// Help and version are answers, not errors: they exit with 0 and go to standard output. The
// version text is fixed here and must change with the program's.
TEST(TalqRecordBinary, HelpAndVersion) {
    const ProcessResult help = RunRecord({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Holds(help.out, "Usage: talq-record")) << help.out;
    EXPECT_TRUE(Holds(help.out, "Exit status")) << help.out;
    const ProcessResult version = RunRecord({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(Holds(version.out, "6.20")) << version.out;
}

}  // namespace
