// cmake --install puts both programs, their manual pages, the documents the
// pages point to and the sample machines where a user finds them, and the
// installed programs run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "process.h"

namespace {

std::string BuildFolder() {
    const std::string binary = TALQ_BINARY;
    return binary.substr(0, binary.rfind('/'));
}

TEST(Install, ProgramsManualPagesAndSamples) {
    const std::string prefix = test::TempPath("prefix");
    const std::string command = "cmake --install " + test::ShellQuote(BuildFolder()) + " --prefix " +
                                test::ShellQuote(prefix) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* file :
         {"bin/talq", "bin/talq-record", "share/man/man1/talq.1", "share/man/man1/talq-record.1",
          "share/talq/machines/README.md", "share/talq/machines/walkthrough.json",
          "share/talq/machines/codes/A000.json", "share/doc/talq/result-record.md",
          "share/doc/talq/README.md"}) {
        EXPECT_TRUE(test::FileExists(prefix + "/" + file)) << file;
    }

    const test::ProcessResult version = test::RunProgram(prefix + "/bin/talq-record", {"--version"});
    EXPECT_EQ(version.status, 0);
    const test::ProcessResult run =
        test::RunProgram(prefix + "/bin/talq", {"S"},
                         {{"TALQ_MACHINE", prefix + "/share/talq/machines/codes/A101.json"}, {"TALQ_KEYS", ""}});
    EXPECT_EQ(run.status, 1) << run.err;

    // The pages render without a complaint from the formatter.
    if (std::system("command -v groff > /dev/null 2>&1") == 0) {
        for (const char* page : {"talq.1", "talq-record.1"}) {
            const std::string check = "groff -man -z -ww " +
                                      test::ShellQuote(prefix + "/share/man/man1/" + page) + " 2>&1";
            EXPECT_EQ(std::system((check + " | grep -q . && exit 1 || exit 0").c_str()), 0) << page;
        }
    }
    std::system(("rm -rf " + test::ShellQuote(prefix)).c_str());
}

}  // namespace
