// The two runs started from the command line: they test the drive at
// position 0 without questions.  RunUnattended ends with a summary screen;
// RunFirstDrive shows nothing but the test screens and returns the outcome
// as the program's exit status.  Neither offers the restoration of bad
// blocks: any logged bad block fails the test.
#include "app/entry_routine.h"
#include "app/outcome_codes.h"
#include "app/talq.h"
#include "platform/format.h"
#include "platform/platform.h"
#include "ui/colors.h"

using namespace outcome;
using namespace ui;

namespace {

constexpr int kPosition = 0;  // the only position these runs look at

// Absent drives must not hold the run up for the usual minute.
constexpr uint16_t kDiscoveryTimeoutSeconds = 2;

constexpr uint8_t kSummaryTextAttr = Attr(kBlack, kGreen);
constexpr uint8_t kSummaryMakerAttr = Attr(kRed, kGreen);
constexpr uint8_t kSummaryKeyAttr = Attr(kRed, kLightGray);

bool IsComprehensive(char letter) { return entry::IsLetter(letter, 'C'); }

}  // namespace

void CTalq::ClearRunFields() {
    errorClass = 0;
    blocksRestorable = 0;
    abortRequested = 0;
    compMinutes = 0;
}

bool CTalq::StartUnattendedRun(bool resetFirst, DriveCounts* counts) {
    ShowTitle();
    if (!AllocateBuffers(kReadBufferBytes, kWriteBufferBytes) || !AllocateDriveRecords()) {
        FreeBuffers();
        ShowOutOfMemory();
        return false;
    }
    ResetDriveRows();
    *counts = {0, 0};
    timeoutSeconds = kDiscoveryTimeoutSeconds;
    ProbePosition(kPosition, resetFirst, counts);
    // The title screen stays; of the identification window only the first
    // bar segment appears.
    PaintDiscoveryBar(kPosition);
    timeoutSeconds = kDefaultTimeoutSeconds;
    return true;
}

int CTalq::SettleUnattendedTest(int position, TestPhase phase, bool passed, bool showDialogs,
                                bool* codeless) {
    const bool quick = phase == TestPhase::Quick;
    const uint8_t failedGroup = quick ? kGroupQuickFailed : kGroupCompFailed;
    // The QUICK TEST never sets blocksRestorable here, so every result is
    // PASS or FAIL.
    if (!quick) blocksRestorable = 0;
    if (passed && records[position].badBlockCount == 0) {
        SetOutcome(position, 1, quick ? kGroupQuickPassed : kGroupCompPassed, kDetailNone);
    } else if (passed) {
        SetOutcome(position, 0, failedGroup, kDetailBadBlocks);
        passed = false;
    } else if (!SetFailureOutcome(position, phase)) {
        // No code was set: the earlier one is neither saved nor reported.
        StoreTestTimes(position, phase);
        *codeless = true;
        return kExitUnclassifiedFailure;
    }
    StoreTestTimes(position, phase);
    if (!SaveResultLog(position)) {
        SetOutcome(position, 0, failedGroup, kDetailSaveFailed);
        if (showDialogs) ShowOutcomeDialog(position, kDialogSaveFailed);
        return kExitSaveFailed;
    }
    return passed ? kExitPassed : records[position].errorCode & 0xFF;
}

int CTalq::RunUnattendedTests(char letter, bool showDialogs, bool* codeless) {
    // Select, prepare, identify and test, as the interactive flow does.
    const bool quick = RunQuickTestBranch(kPosition);
    if (abortRequested == 1) {
        records[kPosition].tested = 0;
        return kExitQuickAborted;
    }
    const int status = SettleUnattendedTest(kPosition, TestPhase::Quick, quick, showDialogs,
                                            codeless);
    if (status != kExitPassed || !IsComprehensive(letter)) return status;

    ResetBadBlocks(kPosition);
    const bool comp = RunComprehensiveTest(kPosition);
    // The QUICK TEST's outcome stays saved.
    if (abortRequested == 1) return kExitCompAborted;
    return SettleUnattendedTest(kPosition, TestPhase::Comprehensive, comp, showDialogs, codeless);
}

void CTalq::ShowUnattendedSummary(DriveCounts counts) {
    WriteAt(2, 25, kSummaryKeyAttr, "Press any key to exit.");
    DrawWindow(2, 7, 78, 9, kCyan, FrameSingle, kBlack, 0, kYellow, "HDD System Configuration",
               EdgeNone, 1, kLightGray);
    DrawWindow(10, 17, 61, 6, kGreen, FrameNone, kYellow, 1, kBlack, "  ", EdgeNone, 1,
               kLightGray);
    char line[64];
    platform::Format(line, sizeof line, "%d ZORVALE HDD(s) and %d HDD(s) (Other Supplier)",
                     counts.ownBrand, counts.other);
    WriteAt(13, 18, kSummaryTextAttr, line);
    WriteAt(13, 19, kSummaryTextAttr, "are connected to your system.  ");
    // Said also when the record could not be written; that box came first.
    WriteAt(13, 20, kSummaryTextAttr, "The test result had been saved automatically.");
    WriteAt(15, 18, kSummaryMakerAttr, "ZORVALE");
    // Enter or Esc closes the list; which row was chosen does not matter.
    RunDriveList();
}

int CTalq::RunUnattended(char modeLetter) {
    DriveCounts counts;
    if (!StartUnattendedRun(true, &counts)) platform::DosExit(kExitOutOfMemoryUnattended);
    if (counts.ownBrand == 0 && counts.other == 0) {
        ShowNoDriveWarning();
        FreeBuffers();
        return 0;
    }
    DriveRecord& record = records[kPosition];
    bool codeless = false;
    // At most two passes: the test, then the summary (or an error box).
    for (;;) {
        FlushKeys();
        if (record.tested == 1) {
            if (codeless) {
                WriteCodelessFailRow(kPosition);
            } else {
                UpdateDriveRow(kPosition);
            }
        }
        ClearRunFields();
        DrawDesk(19);
        DrawEmptyStatusBar();
        if (record.tested == 1) {
            ShowUnattendedSummary(counts);
            break;
        }
        if (record.driveClass == kClassUnsupported) {
            ShowUnsupportedModelError();
            break;
        }
        if (record.driveClass != kClassSupported) {
            ShowRefusal(record.driveClass);
            break;
        }
        const int status = RunUnattendedTests(modeLetter, true, &codeless);
        // An aborted test ends the run at once, without a summary.
        if (status == kExitQuickAborted || status == kExitCompAborted) break;
    }
    FreeBuffers();
    return 0;
}

int CTalq::RunFirstDrive(char kindLetter) {
    DriveCounts counts;
    if (!StartUnattendedRun(false, &counts)) return kExitOutOfMemory;
    int status = kExitNoDrive;
    if (counts.ownBrand != 0 || counts.other != 0) {
        ClearRunFields();
        DrawDesk(19);
        DrawEmptyStatusBar();
        switch (records[kPosition].driveClass) {
            case kClassSupported: {
                bool codeless = false;
                status = RunUnattendedTests(kindLetter, false, &codeless);
                break;
            }
            case kClassUnsupported:
                status = kExitUnsupportedModel;
                break;
            case kClassOtherSupplier:
                status = kExitOtherSupplier;
                break;
            default:
                status = kExitNoDrive;
                break;
        }
    }
    FreeBuffers();
    return status;
}
