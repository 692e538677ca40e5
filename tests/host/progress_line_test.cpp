// The progress line of a run without a screen, read from the screens the
// program draws while it tests.
#include <gtest/gtest.h>

#include <vector>

#include "host/progress_line.h"
#include "support/ata_wire.h"
#include "support/bench.h"
#include "support/drive_builder.h"

namespace {

class ProgressLineTest : public test::Bench {};

// Each READ VERIFY of a silent QUICK and COMPREHENSIVE TEST is sent while
// the screen shows a scan step; its share of the bar grows from 0 to the
// last cell before the step ends.
TEST_F(ProgressLineTest, FollowsTheStepsAndTheBarOfTheSilentRun) {
    Boot(test::SupportedDrive(0, 2'500'000));  // over 1000 MB: the all-area bar moves
    std::vector<host::TestProgress> seen;
    machine->ObserveCommands([&](const sim::TraceEntry& entry) {
        if (entry.command == wire::kOpReadVerify)
            seen.push_back(host::ReadTestScreen(machine->TextMemory()));
    });
    ASSERT_EQ(RunProgram({"S", "C"}), 0);
    ASSERT_FALSE(seen.empty());
    struct Span {
        int first = -1;
        int last = -1;
        int count = 0;
    };
    Span steps[9];
    for (const host::TestProgress& p : seen) {
        ASSERT_TRUE(p.testing);
        ASSERT_TRUE(p.step == 3 || p.step == 4 || p.step == 7) << p.step << " " << p.stepText;
        EXPECT_EQ(p.comprehensive, p.step == 7);
        Span& span = steps[p.step];
        if (span.count++ == 0) span.first = p.percent;
        EXPECT_GE(p.percent, span.last) << "the bar never goes back";
        span.last = p.percent;
    }
    EXPECT_EQ(steps[3].first, 0);
    EXPECT_EQ(steps[3].last, 100);
    EXPECT_EQ(steps[4].first, 0);
    EXPECT_EQ(steps[4].last, 100);
    EXPECT_EQ(steps[7].first, 0);
    EXPECT_GE(steps[7].last, 96);
    EXPECT_EQ(seen.front().stepText, "Media Scan for Outer Area (LBA first 150MB)");
    EXPECT_EQ(seen.back().stepText, "Media Scan for All Area");
}

TEST_F(ProgressLineTest, NoTestScreenIsNoProgress) {
    ASSERT_EQ(RunProgram({"S"}), 0);  // the entry routine clears the screen at the end
    EXPECT_FALSE(host::ReadTestScreen(machine->TextMemory()).testing);
}

TEST(ProgressText, NamesTheDriveTheTestTheStepAndWhatIsLeft) {
    host::TestProgress quick{true, false, 3, "Media Scan for Outer Area (LBA first 150MB)", 40};
    EXPECT_EQ(host::ProgressText(0, quick, 75),
              "drive 0  QUICK TEST  step 3/6 Media Scan for Outer Area (LBA first 150MB)  40%  "
              "0:01:15 left");
    host::TestProgress smart{true, true, 8, "Post-SMART Check", -1};
    EXPECT_EQ(host::ProgressText(2, smart, -1),
              "drive 2  COMPREHENSIVE TEST  step 2/2 Post-SMART Check");
}

}  // namespace
