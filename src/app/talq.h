// CTalq: the application object.  It inherits the user interface and the
// three drive-service classes (which share one CAta), and owns the drive
// records and the application's own fields.
//
// Each area adds its member operations in its own section below.
#pragma once

#include <cstdint>

#include "drive/shared_types.h"
#include "app/drive_rows.h"
#include "drive/drv_info.h"
#include "drive/ident.h"
#include "drive/smart.h"
#include "ui/disp_ctl.h"

#include "diag/scan_cursor.h"

class CTalq : public CDispCtl, public CIdent, public CSmart, public CDrvInfo {
public:
    // --- Application object and drive records ---

    // Clock slots read by ReadClock.
    static constexpr int kSlotTestStart = 0;
    static constexpr int kSlotTestEnd = 1;
    static constexpr int kSlotResultLog = 2;
    static constexpr int kClockSlots = 3;

    // Own fields.  The one object has static storage and starts zero-filled,
    // so none of them needs an initial value.
    DriveRecord* records;      // kDrivePositions records, allocated by the flow that starts
    uint8_t abortRequested;    // F10 answered with Yes during a drive operation
    uint8_t smartResult;       // result byte of the last SMART check
    uint8_t errorClass;        // why the last test failed: 2..7
    uint8_t blocksRestorable;  // the run found bad blocks few enough to restore
    uint16_t compMinutes;      // estimated COMPREHENSIVE TEST duration
    ClockDate clockDate[kClockSlots];
    ClockTime clockTime[kClockSlots];

    void ReadClock(int slot);
    static uint16_t FromBcd(uint8_t value);
    void ResetBadBlocks(int position);
    void ClearTimes(int position);
    void StoreTestTimes(int position, TestPhase phase);
    void SetOutcome(int position, uint8_t passed, uint8_t group, uint8_t detail);
    void ComposeCodeSuffix(int position);

    // --- Entry routine and flows ---

    // The three flows the entry routine hands control to.  The values of
    // RunInteractive and RunUnattended are not used; RunFirstDrive returns
    // the program's exit status.
    int RunInteractive();
    int RunUnattended(char modeLetter);
    int RunFirstDrive(char kindLetter);

    // --- Title and disclaimer ---
    // Paints the title screen: the product name, version and maker's notice.
    void ShowTitle();
    // Title and the two disclaimer pages: 1 when the user chose Agree, 0 for
    // Quit or Esc.
    uint8_t ShowDisclaimer();

    // --- Abort key ---
    // Never waits: true only when F10 was waiting and the user confirmed the
    // quit question with Yes.  Any other waiting keystroke is consumed.
    // Inline: the scans poll after every command, and a key is seldom there.
    bool PollAbortKey() { return KeyPressed() && TakeWaitingKey(); }
    // A keystroke waits: take it, and for F10 ask whether to quit.
    bool TakeWaitingKey();

    // --- Discovery and configuration screen ---

    // The two counters of the identification pass.
    struct DriveCounts {
        uint8_t ownBrand;  // ZORVALE drives, supported or not (classes 0 and 3)
        uint8_t other;     // drives of other suppliers (class 1)
    };

    // The configuration list's row texts, one per position, kept for the
    // whole run (drive_rows.h builds them).
    char driveRows[kDrivePositions][rows::kRowTextSize];

    // The identification pass over the four positions with its progress
    // window; fills the records and rows and returns the counters.
    DriveCounts DiscoverDrives();
    // Every row back to its "None" text.
    void ResetDriveRows();
    // One position of the pass: discards one waiting key, clears the
    // record's model, tested and logCount, resets the channel (when asked),
    // identifies the drive and classifies it.
    void ProbePosition(int position, bool resetFirst, DriveCounts* counts);
    // driveClass, the record's texts, the counters and the row of one
    // position after its identification.
    void ClassifyPosition(int position, bool identified, DriveCounts* counts);
    // Ten cells of the identification bar, green on green.
    void PaintDiscoveryBar(int position);
    // The warning screen when no drive answered; waits for one key.
    void ShowNoDriveWarning();

    // The configuration screen: the chosen position 0..3, or -1 for Esc.
    int8_t SelectDrive(DriveCounts counts);
    // The list of the four rows under the column heading, as the
    // configuration screen shows it; ListBox's result.
    int16_t RunDriveList();
    // Rebuilds a tested drive's row with its status word and error code.
    void UpdateDriveRow(int position);

    // The four zero-filled drive records as one block in `records`.
    bool AllocateDriveRecords();
    // The out-of-memory message on a cleared screen; the caller ends the run.
    void ShowOutOfMemory();
    // The ERROR window for a ZORVALE model that is not supported; returns
    // once Enter or Esc is pressed.
    void ShowUnsupportedModelError();
    // The ERROR box refusing a drive of another supplier or an empty position.
    void ShowRefusal(uint8_t driveClass);
    // The quit question over the desk: true for Yes.
    bool ConfirmQuit();
    // The configuration loop of the interactive flow until the user quits.
    void RunConfigurationLoop(DriveCounts counts);
    // The row of the position chosen last, rebuilt from its record when a
    // test of it ended with a code.
    void RefreshTestedRow(int position);

    // Per position: its last test failed without a code, so its row was
    // written without one and must not be rebuilt from an earlier code.
    uint8_t rowWithoutCode[kDrivePositions] = {};

    // --- Test engine ---

    // The two tests.  True when the test completed (bad blocks may have been
    // logged) or the user aborted it (abortRequested 1); false when a step
    // failed (errorClass, the record's currentStep and smartResult say why).
    bool RunQuickTest(int position);
    bool RunComprehensiveTest(int position);
    // The QUICK TEST branch of the interactive flow for a supported drive:
    // select it, prepare its record, identify it again and test it.
    bool RunQuickTestBranch(int position);
    // Rewrites the bad blocks the last test logged; false at the first failure.
    bool RestoreBadBlocks(int position);
    // Whether every bad block the last test logged names a sector its own
    // command failed on, so that the restoration may rewrite it.
    bool LoggedBlocksRestorable(int position) const;

    // The steps.  A boolean step returns true when it passed or was aborted.
    uint8_t PreSmartCheck(int position);   // SmartOutcome
    bool BufferWriteReadTest(int position);
    bool ScanOuterArea(int position);
    bool ScanInnerArea(int position);
    bool FundamentalSeekTest(int position);
    uint8_t PostSmartCheck(int position);  // SmartOutcome
    bool ScanAllArea(int position);

    // The test screen.
    void DrawDrivePanel(int position);
    void DrawTestWindow(const char* title, int messageRow, const uint8_t* steps, int stepCount,
                        int barRow);
    void MarkStepRunning(uint8_t step);
    void MarkStepPassed(uint8_t step);
    void PaintProgressCell(int column, int row);

    // Seconds of the calendar time in a clock slot since a fixed epoch; only
    // differences of two results mean anything.
    int32_t ClockToSeconds(int slot);

    // Helpers of the steps and drivers.
    bool RunStep(int position, uint8_t step, bool (CTalq::*run)(int), bool* result);
    bool RunOuterScanStep(int position, bool* aborted);
    bool AbortBetweenSteps();  // true: the test ends as aborted
    // How the failure of a step is classified when the test ends there.
    enum StepFailure : uint8_t {
        AlreadyClassified = 0,  // the step classified it (or set errorClass) itself
        FailedCommand = 1,      // a command of the step failed
        FailedVerdict = 2,      // every command succeeded, the verdict failed
    };
    bool FailStep(int position, uint8_t step, StepFailure failure);
    StepFailure StepFailureOf(uint8_t step) const;  // of a boolean step that returned false
    void EstimateComprehensiveMinutes(int32_t scanSeconds);
    // ReadVerify and ScanCommand are inline (below).
    bool ReadVerify(int position, uint32_t lba, uint16_t count);
    bool ScanCommand(int position, uint8_t step, diag::ScanCursor* scan, bool* passed);
    bool ScanCommandFailed(int position, uint8_t step, diag::ScanCursor* scan, bool* passed);
    uint8_t RandomOperation(int position, bool read);   // OperationResult
    uint8_t RandomOperations(int position, bool read);  // HalfResult
    uint8_t SmartStatusCheck(int position);             // SmartStatus
    bool ErrorListHasFatalEntry(int position, uint8_t selector);
    void DrawRestoreDialog();
    bool RewriteLoggedBlock(int position, const uint8_t* entry);
    uint8_t LastTestBlocks(int position) const;

    // State of the random LBAs: 1 at program start, never reseeded.
    uint32_t randomState = 1;

    // --- Outcome dialogs ---

    // The fourteen outcome dialogs (outcome_dialogs.cpp holds their texts).
    enum OutcomeDialog : uint8_t {
        kDialogSaveFailed = 1,
        kDialogQuickRestoreOffer = 2,
        kDialogReinstall = 3,
        kDialogRestoreFailed = 4,
        kDialogRestoredCompOffer = 5,
        kDialogRestoredQuickOnly = 6,
        kDialogQuickCompOffer = 7,
        kDialogQuickOnly = 8,
        kDialogQuickFailed = 9,
        kDialogCompRestoreOffer = 10,
        kDialogCompRestored = 11,
        kDialogCompPassedAfterRestore = 12,
        kDialogCompPassed = 13,
        kDialogCompFailed = 14,
    };

    // Everything after a QUICK TEST of the interactive flow: the code, the
    // times, the record on the drive and the dialogs, with the restoration
    // and the COMPREHENSIVE TEST when the user asks for them.
    void QuickOutcome(int position, bool quickResult);
    // The same after a COMPREHENSIVE TEST; afterRestoration: a bad block of
    // the QUICK TEST was restored first.
    void ComprehensiveOutcome(int position, bool compResult, bool afterRestoration);
    // The detail byte of a failed test from errorClass, the record's
    // currentStep and smartResult; outcome::kNoFailureDetail when errorClass
    // names no known cause.
    uint8_t FailureDetail(int position, TestPhase phase);
    // Sets the failed test's code (group A1h or B1h with FailureDetail);
    // false, with nothing set, when the cause was not classified.
    bool SetFailureOutcome(int position, TestPhase phase);
    // One of the dialogs about the drive at `position`: 1 for Yes or Ok, 0
    // for No or Esc.  withCode 0 leaves the error code line without a code.
    uint8_t ShowOutcomeDialog(int position, uint8_t dialog, bool withCode = true);
    // The drive's row as FAIL with an empty CODE column, for a failed test
    // that set no code.
    void WriteCodelessFailRow(int position);
    // The helpers of the two sequences.
    void OfferQuickRestoration(int position);
    void OfferCompRestoration(int position);
    void SaveRestorationOutcome(int position, uint8_t failedGroup);
    void SaveRestorationBeforeAbort(int position);
    void EndWithoutCode(int position, uint8_t dialog);

    // --- Unattended runs ---

    // Title, buffers, records and the identification of position 0 alone;
    // false (the message shown) when memory is short.
    bool StartUnattendedRun(bool resetFirst, DriveCounts* counts);
    // The QUICK TEST on position 0 and, for the letter C, the COMPREHENSIVE
    // TEST; returns the silent run's exit status.  *codeless: a test failed
    // without a classified cause, so the record kept its earlier code.
    int RunUnattendedTests(char letter, bool showDialogs, bool* codeless);
    // Code, times and record of one unattended test; an exit status.
    int SettleUnattendedTest(int position, TestPhase phase, bool passed, bool showDialogs,
                             bool* codeless);
    // The summary of the run with a summary screen; returns once the list is
    // closed with Enter or Esc.
    void ShowUnattendedSummary(DriveCounts counts);
    // errorClass, blocksRestorable, abortRequested and compMinutes to 0.
    void ClearRunFields();
};

// One READ VERIFY command of a scan, inline in the scans: they send one for
// every 256 sectors of the drive, and the calls around it cost more than
// what it does besides its port accesses.
inline bool CTalq::ReadVerify(int position, uint32_t lba, uint16_t count) {
    // A count of 256 goes into the 8-bit register as 0.
    LoadTaskFile(0, static_cast<uint8_t>(count), LbaLow(lba), LbaMid(lba), LbaHigh(lba),
                 DeviceForLba(position, lba), ata::kCmdReadVerify);
    return IssueCommand(ChannelOf(position), NonData);
}

// A failed command is classified (ScanCommandFailed); a logged bad sector
// moves the scan behind it, and a failure logged without a sector the
// command could have failed on moves it behind the command.  False when the
// step ends here: *passed tells whether it ends failed (the failure was not
// a loggable bad sector) or passing (nothing is left to read).
inline bool CTalq::ScanCommand(int position, uint8_t step, diag::ScanCursor* scan, bool* passed) {
    if (ReadVerify(position, scan->lba, scan->count)) {
        scan->Advance();
        return true;
    }
    return ScanCommandFailed(position, step, scan, passed);
}
