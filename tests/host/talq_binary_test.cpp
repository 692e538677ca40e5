// The real talq binary run from a key script: exit statuses, the lines on
// standard output and standard error, the screen log.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "process.h"

namespace {

using test::RunTalq;

std::string TempFile(const std::string& name) { return ::testing::TempDir() + name; }

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

struct StartError {
    const char* name;
    std::map<std::string, std::string> env;
    const char* named;  // what the one line on standard error must name
};

// Nothing runs: one line on standard error, status 2, nothing on standard
// output and no screen log written.
TEST(TalqBinary, BadInputsStopBeforeTheProgramRuns) {
    const std::string log = TempFile("talq_start_error_screens.txt");
    const StartError cases[] = {
        {"unknown key", {{"TALQ_KEYS", "Enter Bogus"}, {"TALQ_SCREEN_LOG", log}}, "Bogus"},
        {"bad timed key", {{"TALQ_KEYS", "+5x:Enter"}, {"TALQ_SCREEN_LOG", log}}, "+5x:Enter"},
        {"missing machine file",
         {{"TALQ_MACHINE", "/nonexistent/machine.json"}, {"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", log}},
         "/nonexistent/machine.json"},
        {"screen log in a missing folder",
         {{"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", "/nonexistent/screens.txt"}},
         "/nonexistent/screens.txt"},
    };
    for (const StartError& c : cases) {
        std::remove(log.c_str());
        const test::ProcessResult result = RunTalq({}, c.env);
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(LineCount(result.err), 1u) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_FALSE(test::FileExists(log)) << c.name;
    }
}

// The program's own exit status and standard-output lines come through
// unchanged; the host adds nothing on standard error.
TEST(TalqBinary, ProgramStatusAndLinesPassThrough) {
    const test::ProcessResult result = RunTalq({"X"}, {{"TALQ_KEYS", ""}});
    EXPECT_EQ(result.status, 245);
    EXPECT_EQ(result.out, "\nParameter Error! Please input correct parameters.\n");
    EXPECT_EQ(result.err, "");
}

TEST(TalqBinary, ScreenLogEndsWithTheExitScreen) {
    const std::string log = TempFile("talq_exit_screens.txt");
    std::remove(log.c_str());
    const test::ProcessResult result =
        RunTalq({"X"}, {{"TALQ_KEYS", ""}, {"TALQ_SCREEN_LOG", log}});
    ASSERT_EQ(result.status, 245);
    const std::string screens = test::ReadFile(log);
    // The bad command line is refused before any key wait: one screen.
    ASSERT_EQ(LineCount(screens), 52u) << screens;
    EXPECT_EQ(screens.rfind("--- screen 1 (exit) ---\n", 0), 0u);
    const std::string parameterRow = "Parameter Error! Please input correct parameters.";
    EXPECT_NE(screens.find("\n" + parameterRow + std::string(80 - parameterRow.size(), ' ') + "\n"),
              std::string::npos)
        << screens;
    std::remove(log.c_str());
}

}  // namespace
