/*
 * Follows a test by decoding the program's text screen and keeps one status line up to date.
 * Attach() starts a callback on the machine's clock that looks at the screen and schedules itself
 * again until Finish() clears machine_. ReadTestScreen() finds the test by its title and the
 * running step by its attribute; Look() adds the drive and the time left and limits the rewriting.
 * Machine time paces the looks and the estimate, wall time the output.
 */
#include "host/progress_line.h"

#include <chrono>

#include "diag/test_layout.h"
#include "platform/platform.h"
#include "sim/core/clock.h"

namespace host {
namespace {

using platform::kScreenColumns;

// Where the test window shows what the status line repeats: its title row,
// the checklist (the rows and attributes the tests paint), and the bar's
// cells that stand for a step's own work.
constexpr int kTitleRow = 10;
constexpr int kQuickSteps = 6;
constexpr int kComprehensiveSteps = 2;
constexpr int kWindowLastColumn = 70;  // the test window ends there

// The bar columns one step paints, both ends included. A step without an entry has no percentage.
struct BarSegment {
    int step;
    int first;
    int last;
};
constexpr BarSegment kSegments[] = {
    {kStepOuterScan, diag::kBarOuterScan, diag::kBarInnerScan - 1},
    {kStepInnerScan, diag::kBarInnerScan, diag::kBarSeekHalf - 1},
    {kStepSeekTest, diag::kBarSeekHalf, diag::kBarLastColumn - 1},  // seeks, then reads
    {kStepAllAreaScan, diag::kBarFirstColumn, diag::kBarLastColumn - 1},
};

// How often the machine is looked at (machine time), and how often the
// line is rewritten at most (wall time) unless the step changed.
constexpr uint64_t kLookEveryNs = 10 * sim::kNsPerMs;
constexpr int64_t kRewriteEveryMs = 200;

// Columns and rows count from 1, and a cell is two bytes, character then attribute. With 80
// columns, column 3 of row 2 is at (80 + 2) * 2 = 164.
const uint8_t* Cell(const uint8_t* text, int column, int row) {
    return text + ((row - 1) * kScreenColumns + (column - 1)) * 2;
}

std::string RowText(const uint8_t* text, int row, int fromColumn, int toColumn) {
    std::string line;
    for (int column = fromColumn; column <= toColumn; ++column) {
        line += static_cast<char>(Cell(text, column, row)[0]);
    }
    // In a blank row the search gives npos, and npos + 1 wraps to 0, so the text is empty.
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

int RunningStepRow(const uint8_t* text, int firstRow, int steps) {
    for (int row = firstRow; row < firstRow + steps; ++row) {
        if (Cell(text, diag::kStepTextColumn, row)[1] == diag::kAttrStepRunning) return row;
    }
    // Rows count from 1, so 0 can stand for no running step.
    return 0;
}

int PercentOfBar(const uint8_t* text, int step, int barRow) {
    for (const BarSegment& segment : kSegments) {
        if (segment.step != step) continue;
        int painted = 0;
        for (int column = segment.first; column <= segment.last; ++column) {
            painted += Cell(text, column, barRow)[1] == diag::kAttrBarPainted;
        }
        // Both ends count, so columns 10..19 are 10 cells, and 4 painted ones give 40. The
        // division rounds down.
        return painted * 100 / (segment.last - segment.first + 1);
    }
    return -1;
}

std::string Duration(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

int64_t WallMs() {
    // A steady clock, so setting the host's time cannot hold back or hurry the rewriting.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TestProgress ReadTestScreen(const uint8_t* textMemory) {
    TestProgress progress;
    const std::string title = RowText(textMemory, kTitleRow, 1, kScreenColumns);
    progress.comprehensive = title.find("COMPREHENSIVE TEST") != std::string::npos;
    if (!progress.comprehensive && title.find("QUICK TEST") == std::string::npos) return progress;
    const int firstRow = diag::StepLineOf(progress.comprehensive ? kStepAllAreaScan : kStepPreSmart).row;
    const int row = RunningStepRow(textMemory, firstRow,
                                   progress.comprehensive ? kComprehensiveSteps : kQuickSteps);
    if (row == 0) return progress;
    progress.testing = true;
    // The checklist rows stand in step order, so the distance from the first row is added to the
    // test's first step.
    progress.step = row - firstRow + (progress.comprehensive ? kStepAllAreaScan : kStepPreSmart);
    progress.stepText = RowText(textMemory, row, diag::kStepTextColumn, kWindowLastColumn);
    progress.percent = PercentOfBar(textMemory, progress.step,
                                    progress.comprehensive ? diag::kCompBarRow : diag::kQuickBarRow);
    return progress;
}

std::string ProgressText(int position, const TestProgress& progress, int64_t secondsLeft) {
    const int steps = progress.comprehensive ? kComprehensiveSteps : kQuickSteps;
    const int number =
        progress.comprehensive ? progress.step - kStepAllAreaScan + 1 : progress.step;
    std::string text = "drive " + std::to_string(position) + "  " +
                       (progress.comprehensive ? "COMPREHENSIVE TEST" : "QUICK TEST") + "  step " +
                       std::to_string(number) + "/" + std::to_string(steps) + " " +
                       progress.stepText;
    if (progress.percent >= 0) text += "  " + std::to_string(progress.percent) + "%";
    if (secondsLeft >= 0) text += "  " + Duration(secondsLeft) + " left";
    return text;
}

void ProgressLine::Attach(sim::Machine& machine, const CommandWatch& commands) {
    machine_ = &machine;
    commands_ = &commands;
    Schedule();
}

void ProgressLine::Schedule() {
    sim::Clock& clock = machine_->GetClock();
    // The callback holds this object, which must therefore outlive any run of the clock that can
    // still reach it.
    clock.Schedule(clock.Now() + kLookEveryNs, [this] {
        // A callback still queued when Finish() ran ends here and is not renewed.
        if (machine_ == nullptr) return;
        Look(false);
        Schedule();
    });
}

void ProgressLine::Look(bool force) {
    const TestProgress progress = ReadTestScreen(machine_->TextMemory());
    if (!progress.testing) return;
    if (commands_->LastPosition() >= 0) position_ = commands_->LastPosition();
    const uint64_t now = machine_->GetClock().Now();
    const bool newStep = progress.step != step_ || progress.comprehensive != comprehensive_;
    if (newStep) {
        step_ = progress.step;
        comprehensive_ = progress.comprehensive;
        stepStartNs_ = now;
    }
    const int64_t wall = WallMs();
    // A new step and the forced last look are written at once; a negative lastWallMs_ lets the
    // first line through.
    if (!force && !newStep && lastWallMs_ >= 0 && wall - lastWallMs_ < kRewriteEveryMs) return;
    lastWallMs_ = wall;
    int64_t secondsLeft = -1;
    // At 0 percent there is nothing to divide by, and at 100 no time is left to show.
    if (progress.percent > 0 && progress.percent < 100) {
        const uint64_t elapsed = (now - stepStartNs_) / sim::kNsPerSecond;
        // Assumes an even pace: 20 s for 40% gives 20 * 60 / 40 = 30 s.
        secondsLeft = static_cast<int64_t>(elapsed * (100 - progress.percent) / progress.percent);
    }
    const std::string text = ProgressText(position_, progress, secondsLeft);
    // Blanks over what a longer line left behind.
    const size_t wipe = shown_.size() > text.size() ? shown_.size() - text.size() : 0;
    std::fprintf(out_, "\r%s%s", text.c_str(), std::string(wipe, ' ').c_str());
    std::fflush(out_);
    shown_ = text;
}

void ProgressLine::Finish() {
    if (machine_ == nullptr) return;
    Look(true);
    // The line has been rewritten in place without a newline, so one is due only if something was
    // shown.
    if (!shown_.empty()) std::fputc('\n', out_);
    std::fflush(out_);
    machine_ = nullptr;
}

}  // namespace host
