// The QUICK TEST driver: six steps in fixed order on the test screen, the
// first failure ending the test, F10 between steps, and the estimate of the
// COMPREHENSIVE TEST's duration from the speed of the outer scan.
#include "app/talq.h"
#include "diag/megabytes.h"
#include "diag/test_layout.h"

using namespace diag;

namespace {

constexpr uint8_t kQuickSteps[] = {kStepPreSmart,  kStepBufferTest, kStepOuterScan,
                                   kStepInnerScan, kStepSeekTest,   kStepPostSmart};
constexpr int kQuickStepCount = sizeof(kQuickSteps) / sizeof(kQuickSteps[0]);

// The estimate scales the outer scan's 150 MB to the whole drive, in minutes.
constexpr double kOuterScanMegabytes = 150.0;
constexpr double kSecondsPerMinute = 60.0;

}  // namespace

bool CTalq::AbortBetweenSteps() {
    if (PollAbortKey()) {
        abortRequested = 1;
        return true;
    }
    return abortRequested == 1;
}

// The end time is read and the step recorded.  After the SMART checks and the
// buffer test the driver captures the last command and lets the
// classification name the class.
bool CTalq::FailStep(int position, uint8_t step, StepFailure failure) {
    ReadClock(kSlotTestEnd);
    records[position].currentStep = step;
    if (failure != AlreadyClassified) {
        ClassifyDeviceError(position, failure == FailedVerdict ? VerdictOnly : CommandFailed);
    }
    return false;
}

// The buffer test ends on a failed command, or on data read back different
// (its own class, set before the classification replaces it).
CTalq::StepFailure CTalq::StepFailureOf(uint8_t step) const {
    if (step != kStepBufferTest) return AlreadyClassified;
    return errorClass == kErrorClassBufferMismatch ? FailedVerdict : FailedCommand;
}

// compMinutes from the outer scan's duration in slots 0 and 1: the drive's
// megabytes times the seconds per 150 MB, in minutes, rounded half up, plus 1.
void CTalq::EstimateComprehensiveMinutes(int32_t scanSeconds) {
    // Date and time are two BIOS readings; one taken across midnight can put
    // the end before the start.  Such a scan counts as shorter than a second.
    if (scanSeconds < 0) scanSeconds = 0;
    const int32_t product = static_cast<int32_t>(MegabytesOf(totalSectors) * scanSeconds);
    const double minutes = product / kOuterScanMegabytes / kSecondsPerMinute;
    uint16_t whole = static_cast<uint16_t>(static_cast<int32_t>(minutes));
    if (minutes - static_cast<int32_t>(minutes) >= 0.5) ++whole;
    compMinutes = static_cast<uint16_t>(whole + 1);
}

// Step 3 with its own start reading in slot 0; the test's start time is put
// back once the scan's is no longer needed.
bool CTalq::RunOuterScanStep(int position, bool* aborted) {
    MarkStepRunning(kStepOuterScan);
    const ClockTime testStart = clockTime[kSlotTestStart];
    ReadClock(kSlotTestStart);
    if (!ScanOuterArea(position)) {
        clockTime[kSlotTestStart] = testStart;
        return FailStep(position, kStepOuterScan, AlreadyClassified);
    }
    MarkStepPassed(kStepOuterScan);
    *aborted = AbortBetweenSteps();
    if (!*aborted) {
        ReadClock(kSlotTestEnd);
        const int32_t scanSeconds = ClockToSeconds(kSlotTestEnd) - ClockToSeconds(kSlotTestStart);
        EstimateComprehensiveMinutes(scanSeconds);
    }
    clockTime[kSlotTestStart] = testStart;
    return true;
}

// Runs one boolean step with its marking.  False when the test ends: *result
// is then the driver's return value.
bool CTalq::RunStep(int position, uint8_t step, bool (CTalq::*run)(int), bool* result) {
    MarkStepRunning(step);
    if (!(this->*run)(position)) {
        *result = FailStep(position, step, StepFailureOf(step));
        return false;
    }
    MarkStepPassed(step);
    if (step == kStepBufferTest) {
        // The 0% to 20% segment stands for steps 1 and 2.
        for (int cell = 0; cell < kCellsPerSegment; ++cell) {
            PaintProgressCell(kBarStepsOneTwo + cell, kQuickBarRow);
        }
    }
    if (AbortBetweenSteps()) {
        *result = true;
        return false;
    }
    return true;
}

bool CTalq::RunQuickTest(int position) {
    DrawDrivePanel(position);
    DrawTestWindow("QUICK TEST", kQuickMessageRow, kQuickSteps, kQuickStepCount, kQuickBarRow);
    ReadClock(kSlotTestStart);

    MarkStepRunning(kStepPreSmart);
    smartResult = PreSmartCheck(position);
    if (smartResult == kSmartFailed || smartResult == kSmartThresholdExceeded) {
        return FailStep(position, kStepPreSmart, FailedVerdict);
    }
    MarkStepPassed(kStepPreSmart);
    if (AbortBetweenSteps()) return true;

    bool result = false;
    if (!RunStep(position, kStepBufferTest, &CTalq::BufferWriteReadTest, &result)) return result;

    bool aborted = false;
    if (!RunOuterScanStep(position, &aborted)) return false;
    if (aborted) return true;
    if (!RunStep(position, kStepInnerScan, &CTalq::ScanInnerArea, &result)) return result;
    if (!RunStep(position, kStepSeekTest, &CTalq::FundamentalSeekTest, &result)) return result;

    MarkStepRunning(kStepPostSmart);
    smartResult = PostSmartCheck(position);
    if (SmartVerdictFails(smartResult)) return FailStep(position, kStepPostSmart, FailedVerdict);
    MarkStepPassed(kStepPostSmart);
    if (AbortBetweenSteps()) return true;
    ReadClock(kSlotTestEnd);
    return true;
}
