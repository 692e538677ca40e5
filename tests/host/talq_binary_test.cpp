// The real talq binary run from a key script: exit statuses, the lines on
// standard output and standard error, the screen log.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "process.h"

namespace {

using test::RunTalq;

std::string TempFile(const std::string& name) { return test::TempPath(name); }

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = TempFile(name);
    std::ofstream(path) << text;
    return path;
}

struct StartError {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> named;  // what the one line on standard error must name
};

// Nothing runs: one line on standard error, status 2, nothing on standard
// output, no screen log and no drive image written.
TEST(TalqBinary, BadInputsStopBeforeTheProgramRuns) {
    const std::string log = TempFile("talq_start_error_screens.txt");
    const std::string image = TempFile("talq_start_error_drive.img");
    // A good drive with an image file, then a field out of range.
    const std::string badField = WriteFile(
        "talq_bad_field.json",
        R"({"drives": [{"position": 0, "sectors": 1000, "image": ")" + image +
            R"("}, {"position": 4, "sectors": 1000}]})");
    const std::string badJson = WriteFile("talq_bad_json.json", R"({"drives": [)");
    const std::string badImage = WriteFile(
        "talq_bad_image.json",
        R"({"drives": [{"position": 1, "sectors": 1000, "image": "/nonexistent/drive1.img"}]})");
    const StartError cases[] = {
        {"unknown key", {{"TALQ_KEYS", "Enter Bogus"}, {"TALQ_SCREEN_LOG", log}}, {"TALQ_KEYS", "Bogus"}},
        {"bad timed key", {{"TALQ_KEYS", "+5x:Enter"}, {"TALQ_SCREEN_LOG", log}}, {"+5x:Enter"}},
        {"missing machine file",
         {{"TALQ_MACHINE", "/nonexistent/machine.json"}, {"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", log}},
         {"/nonexistent/machine.json"}},
        {"machine field out of range",
         {{"TALQ_MACHINE", badField}, {"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", log}},
         {badField, "drives[1].position"}},
        {"machine file not JSON",
         {{"TALQ_MACHINE", badJson}, {"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", log}},
         {badJson, "JSON"}},
        // The run would go on with the drive in memory and lose its writes.
        {"drive image that cannot be opened",
         {{"TALQ_MACHINE", badImage}, {"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", log}},
         {"drives[0].image", "/nonexistent/drive1.img"}},
        {"screen log in a missing folder",
         {{"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", "/nonexistent/screens.txt"}},
         {"TALQ_SCREEN_LOG", "/nonexistent/screens.txt"}},
    };
    for (const StartError& c : cases) {
        std::remove(log.c_str());
        const test::ProcessResult result = RunTalq({}, c.env);
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(LineCount(result.err), 1u) << c.name << ": " << result.err;
        for (const std::string& named : c.named) {
            EXPECT_NE(result.err.find(named), std::string::npos) << c.name << ": " << result.err;
        }
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_FALSE(test::FileExists(log)) << c.name;
        EXPECT_FALSE(test::FileExists(image)) << c.name;
    }
    for (const std::string& file : {badField, badJson, badImage}) std::remove(file.c_str());
}

// The host takes only the program's documented forms, exactly: a typo
// that the program would read by its first letter (sdb as S, check as C)
// is refused with status 2 and a usage line before the machine is built,
// so the drive's files are never made.
TEST(TalqBinary, CommandLineTakesOnlyTheDocumentedForms) {
    const std::string image = TempFile("talq_command_line_drive.img");
    const std::string logArea = TempFile("talq_command_line_drive.log");
    const std::string machine = WriteFile(
        "talq_command_line.json",
        R"({"drives": [{"position": 0, "model": "ZORVALE KWD4160EG", "sectors": 400000, "image": ")" +
            image + R"(", "logArea": ")" + logArea + R"("}]})");
    const std::vector<std::vector<std::string>> refused = {
        {"sdb"},    {"status"},  {"check"},  {"Quick"},           {"X"},           {"-h"},     {""},
        {"S", "X"}, {"S", "cq"}, {"C", "Q"}, {"S", "C", "extra"}, {"--help", "S"}, {"--HELP"},
    };
    for (const auto& args : refused) {
        const std::string what = args.front() + (args.size() > 1 ? " " + args[1] : "");
        const test::ProcessResult result =
            RunTalq(args, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}});
        EXPECT_EQ(result.status, 2) << what;
        EXPECT_EQ(result.out, "") << what;
        EXPECT_EQ(LineCount(result.err), 1u) << what << ": " << result.err;
        EXPECT_NE(result.err.find("usage: talq [C | Q | S [C | Q]]"), std::string::npos)
            << result.err;
        EXPECT_FALSE(test::FileExists(image)) << what;
        EXPECT_FALSE(test::FileExists(logArea)) << what;
    }
    // The offending argument is named.
    EXPECT_NE(RunTalq({"S", "C", "extra"}, {}).err.find("'extra'"), std::string::npos);
    EXPECT_NE(RunTalq({"sdb"}, {}).err.find("'sdb'"), std::string::npos);

    const struct {
        const char* arg;
        const char* firstLine;
    } answered[] = {{"--help", "Usage: talq [C | Q | S [C | Q]]\n"},
                    {"--version", "talq 6.20 (Zorvale ATA Hard Disk Drive Diagnostic Tool)\n"}};
    for (const auto& a : answered) {
        const test::ProcessResult result = RunTalq({a.arg}, {{"TALQ_MACHINE", machine}});
        EXPECT_EQ(result.status, 0) << a.arg;
        EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), a.firstLine) << a.arg;
        EXPECT_EQ(result.err, "") << a.arg;
        EXPECT_FALSE(test::FileExists(image)) << a.arg;
    }
    std::remove(machine.c_str());
}

// The headers of the screen log, in order.
std::vector<std::string> ScreenHeaders(const std::string& screens) {
    std::vector<std::string> headers;
    size_t at = 0;
    while ((at = screens.find("--- screen ", at)) != std::string::npos) {
        const size_t end = screens.find('\n', at);
        headers.push_back(screens.substr(at, end - at));
        at = end;
    }
    return headers;
}

const std::string kClosingLines =
    "Thank you for using TALQ.\nPlease remove DOS diskette from the PC and turn the power off.\n";

struct ScriptedRun {
    const char* name;
    std::vector<std::string> args;
    const char* keys;  // nullptr: TALQ_KEYS not set
    int status;
    std::string out;
    const char* err;  // a part of standard error; "" for none at all
    std::vector<std::string> screens;
};

// The program's own exit status and standard-output lines come through
// unchanged; a screen is logged at every wait and at the end.
TEST(TalqBinary, ScriptedRunsGiveTheProgramsStatusLinesAndScreens) {
    const std::string log = TempFile("talq_scripted_screens.txt");
    const ScriptedRun runs[] = {
        {"Esc on the disclaimer", {}, "Esc", 0, kClosingLines, "",
         {"--- screen 1 (waiting for key) ---", "--- screen 2 (exit) ---"}},
        // The disclaimer discards keys typed before it waits.
        {"Esc typed during the title, then none", {}, "+0:Esc", 250, "",
         "talq: the program waits for a keystroke and TALQ_KEYS has no key left\n",
         {"--- screen 1 (waiting for key) ---", "--- screen 2 (exit) ---"}},
        {"no key for the disclaimer", {}, "", 250, "",
         "talq: the program waits for a keystroke and TALQ_KEYS has no key left\n",
         {"--- screen 1 (waiting for key) ---", "--- screen 2 (exit) ---"}},
        {"no terminal and no TALQ_KEYS", {}, nullptr, 250, "",
         "talq: the program waits for a keystroke; without a terminal, give the keys in TALQ_KEYS\n",
         {"--- screen 1 (waiting for key) ---", "--- screen 2 (exit) ---"}},
    };
    for (const ScriptedRun& run : runs) {
        std::remove(log.c_str());
        std::map<std::string, std::string> env = {{"TALQ_SCREEN_LOG", log}};
        if (run.keys != nullptr) env["TALQ_KEYS"] = run.keys;
        const test::ProcessResult result = RunTalq(run.args, env);
        EXPECT_EQ(result.status, run.status) << run.name;
        EXPECT_EQ(result.out, run.out) << run.name;
        if (*run.err == '\0') {
            EXPECT_EQ(result.err, "") << run.name;
        } else {
            EXPECT_EQ(result.err, run.err) << run.name;
        }
        const std::string screens = test::ReadFile(log);
        EXPECT_EQ(ScreenHeaders(screens), run.screens) << run.name;
        EXPECT_EQ(LineCount(screens), 52 * run.screens.size()) << run.name;
    }
    std::remove(log.c_str());
}

// The waiting screen is the one the key answers; the exit screen holds the
// closing lines the program wrote through DOS.
TEST(TalqBinary, ScreenLogShowsTheWaitingScreenThenTheExitScreen) {
    const std::string log = TempFile("talq_exit_screens.txt");
    std::remove(log.c_str());
    const test::ProcessResult result = RunTalq({}, {{"TALQ_KEYS", "Esc"}, {"TALQ_SCREEN_LOG", log}});
    ASSERT_EQ(result.status, 0);
    const std::string screens = test::ReadFile(log);
    const size_t exit = screens.find("--- screen 2 (exit) ---\n");
    ASSERT_NE(exit, std::string::npos) << screens;
    const std::string waiting = screens.substr(0, exit);
    const std::string atExit = screens.substr(exit);
    EXPECT_NE(waiting.find("D I S C L A I M E R"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("\u2550"), std::string::npos) << "double frame as UTF-8";
    const std::string thanks = "Thank you for using TALQ.";
    EXPECT_EQ(atExit.find("\n" + thanks + std::string(80 - thanks.size(), ' ') + "\n"),
              atExit.find('\n'))
        << "closing lines on the first rows: " << atExit;
    EXPECT_EQ(atExit.find("D I S C L A I M E R"), std::string::npos);
    std::remove(log.c_str());
}

}  // namespace

namespace {

// The date and time the record on the drive says it was written.
std::string RecordWritten(const std::string& logArea) {
    const test::ProcessResult read = test::RunProgram(TALQ_RECORD_BINARY, {logArea});
    const size_t at = read.out.find("Written             : ");
    return at == std::string::npos ? "no record: " + read.err : read.out.substr(at + 22, 19);
}

std::string LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

// A run in real time takes the host's date and time, so the record carries
// the day of the test; a run in virtual time keeps the fixed start, and a
// start time in the machine file is kept in both.  The drive fails its
// first step, so the record is written at once.
TEST(TalqBinary, RecordDateFollowsTheHostClockInRealTime) {
    const struct {
        const char* name;
        const char* clock;    // top-level fields of the machine file
        const char* written;  // nullptr: the host's time during the run
    } cases[] = {
        {"virtual time", R"("realTime": false)", "2026-12-16 09:00:00"},
        {"real time", R"("realTime": true)", nullptr},
        {"real time, start given", R"("realTime": true, "startTime": "2031-05-04 22:10:00")",
         "2031-05-04 22:10:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string logArea = TempFile("talq_clock.log");
        std::remove(logArea.c_str());
        const std::string machine = WriteFile(
            "talq_clock.json", std::string("{") + c.clock +
                                   R"(, "drives": [{"position": 0, "model": "ZORVALE KRL6080AVEG",)"
                                   R"( "serial": "ZV80A1234567", "sectors": 2000,)"
                                   R"( "smart": {"thresholdExceeded": true}, "logArea": ")" +
                                   logArea + R"("}]})");
        const std::string before = LocalTime(std::time(nullptr));
        const test::ProcessResult run =
            RunTalq({"S"}, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", ""}});
        const std::string after = LocalTime(std::time(nullptr));
        ASSERT_EQ(run.status, 6) << run.err;  // the pre-SMART check failed
        const std::string written = RecordWritten(logArea);
        if (c.written == nullptr) {
            EXPECT_GE(written, before);
            EXPECT_LE(written, after);
        } else {
            // The run takes under a minute of machine time.
            EXPECT_EQ(written.substr(0, 16), std::string(c.written).substr(0, 16)) << written;
        }
        std::remove(logArea.c_str());
        std::remove(machine.c_str());
    }
}
