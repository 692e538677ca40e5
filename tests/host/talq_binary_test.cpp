// The real talq binary run from a key script: exit statuses, the lines on
// standard output and standard error, the screen log.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "process.h"

namespace {

using test::RunTalq;

std::string TempFile(const std::string& name) { return ::testing::TempDir() + name; }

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
