// What a finished test means for the drive: its error code, its record on
// the drive and the dialogs, with the restoration of bad blocks and the
// COMPREHENSIVE TEST when the user asks for them.
//
// A test's own outcome is saved on the drive before its dialog is shown; a
// restoration's outcome is shown first and saved afterwards.  A code of the
// 98h detail says the record could not be written, so it never reaches the
// drive.
#include "app/outcome_codes.h"
#include "app/talq.h"

using namespace outcome;

namespace {

// The detail of a failed SMART verdict by the character it left in smartResult.
uint8_t SmartDetail(uint8_t smartResult) {
    if (smartResult == '1') return kDetailSmartOne;
    if (smartResult == '0') return kDetailSmartZero;
    return kDetailSmartOther;
}

}  // namespace

uint8_t CTalq::FailureDetail(int position, TestPhase phase) {
    const uint8_t step = records[position].currentStep;
    switch (errorClass) {
        case kErrorClassTimeout:
            return kDetailTimeout;
        case kErrorClassHardware:
            return kDetailHardware;
        case kErrorClassLogFull:
            return kDetailBadBlocks;
        case kErrorClassBufferMismatch:
            return kDetailBufferMismatch;
        case kErrorClassSenseFailed:
            return kDetailOther;
        case kErrorClassOther:
            if (phase == TestPhase::Comprehensive) {
                return step == kStepCompPostSmart ? SmartDetail(smartResult) : kDetailOther;
            }
            if (step == kStepPreSmart) return kDetailPreSmart;
            if (step == kStepBufferTest) return kDetailBufferTest;
            if (step == kStepPostSmart) return SmartDetail(smartResult);
            return kDetailOther;
        default:
            return kNoFailureDetail;
    }
}

bool CTalq::SetFailureOutcome(int position, TestPhase phase) {
    const uint8_t detail = FailureDetail(position, phase);
    if (detail == kNoFailureDetail) return false;
    const uint8_t group = phase == TestPhase::Quick ? kGroupQuickFailed : kGroupCompFailed;
    SetOutcome(position, 0, group, detail);
    return true;
}

// A failed test whose cause was not classified set no code: the record keeps
// the code of an earlier outcome, which must not be saved or shown as this
// test's.  The dialog says that the test failed, without a code, and the row
// says FAIL with an empty code column, which the configuration loop then
// leaves as it is.  The drive was tested all the same: later records list it
// so in their drive map.
void CTalq::EndWithoutCode(int position, uint8_t dialog) {
    ShowOutcomeDialog(position, dialog, false);
    WriteCodelessFailRow(position);
    rowWithoutCode[position] = 1;
}

// The restoration's outcome was shown already; one more save attempt.
void CTalq::SaveRestorationOutcome(int position, uint8_t failedGroup) {
    if (SaveResultLog(position)) return;
    SetOutcome(position, 0, failedGroup, kDetailSaveFailed);
    ShowOutcomeDialog(position, kDialogSaveFailed);
}

void CTalq::QuickOutcome(int position, bool quickResult) {
    DriveRecord& record = records[position];
    if (abortRequested == 1) {
        record.tested = 0;
        return;
    }
    bool passed = quickResult;
    // A block logged without a sector its command could have failed on
    // cannot be restored: some sectors went unread, and the drive fails.
    if (passed && (record.badBlockCount >= 2 || !LoggedBlocksRestorable(position))) {
        SetOutcome(position, 0, kGroupQuickFailed, kDetailBadBlocks);
        passed = false;
    } else if (passed && record.badBlockCount == 1) {
        blocksRestorable = 1;
        SetOutcome(position, 1, kGroupQuickRestorable, kDetailRestorable);
    } else if (passed) {
        SetOutcome(position, 1, kGroupQuickPassed, kDetailNone);
    } else if (!SetFailureOutcome(position, TestPhase::Quick)) {
        StoreTestTimes(position, TestPhase::Quick);
        EndWithoutCode(position, kDialogQuickFailed);
        return;
    }
    StoreTestTimes(position, TestPhase::Quick);
    if (!SaveResultLog(position)) {
        SetOutcome(position, 0, kGroupQuickFailed, kDetailSaveFailed);
        ShowOutcomeDialog(position, kDialogSaveFailed);
        return;
    }

    if (passed && blocksRestorable == 1) {
        OfferQuickRestoration(position);
    } else if (passed) {
        if (ShowOutcomeDialog(position, kDialogQuickCompOffer) == 0) {
            ShowOutcomeDialog(position, kDialogQuickOnly);
            return;
        }
        ResetBadBlocks(position);
        const bool comp = RunComprehensiveTest(position);
        ComprehensiveOutcome(position, comp, false);
    } else {
        ShowOutcomeDialog(position, kDialogQuickFailed);
    }
}

// The one bad block of a QUICK TEST: restore it, then perhaps the
// COMPREHENSIVE TEST.
void CTalq::OfferQuickRestoration(int position) {
    if (ShowOutcomeDialog(position, kDialogQuickRestoreOffer) == 0) {
        ShowOutcomeDialog(position, kDialogReinstall);
        return;
    }
    if (!RestoreBadBlocks(position)) {
        SetOutcome(position, 0, kGroupQuickRestoreFailed, kDetailRestoreFailed);
        ShowOutcomeDialog(position, kDialogRestoreFailed);
        SaveRestorationOutcome(position, kGroupQuickRestoreFailed);
        return;
    }
    ResetBadBlocks(position);
    if (ShowOutcomeDialog(position, kDialogRestoredCompOffer) == 1) {
        const bool comp = RunComprehensiveTest(position);
        ComprehensiveOutcome(position, comp, true);
        return;
    }
    SetOutcome(position, 1, kGroupQuickRestored, kDetailRestored);
    ShowOutcomeDialog(position, kDialogRestoredQuickOnly);
    SaveRestorationOutcome(position, kGroupQuickRestoreFailed);
}

// A COMPREHENSIVE TEST that followed the restoration of the QUICK TEST's
// block was aborted: the block was rewritten all the same, so the record
// must say so (D202h on the drive would claim it untouched).  Recorded as
// when the test is declined, without the dialog that branch shows; a record
// the drive refuses leaves D198h for the row.
void CTalq::SaveRestorationBeforeAbort(int position) {
    SetOutcome(position, 1, kGroupQuickRestored, kDetailRestored);
    if (!SaveResultLog(position)) {
        SetOutcome(position, 0, kGroupQuickRestoreFailed, kDetailSaveFailed);
    }
}

void CTalq::ComprehensiveOutcome(int position, bool compResult, bool afterRestoration) {
    // An aborted test leaves the QUICK TEST's outcome in place, saved.
    if (abortRequested == 1) {
        if (afterRestoration) SaveRestorationBeforeAbort(position);
        return;
    }
    const uint8_t blocks = records[position].badBlockCount;
    bool passed = compResult;
    if (passed && ((blocksRestorable == 1 && blocks >= 1) || blocks >= kTooManyToRestore ||
                   !LoggedBlocksRestorable(position))) {
        // A block restored once is not offered again, five or more blocks
        // are too many to restore, and a block logged without a sector its
        // command could have failed on cannot be restored.
        blocksRestorable = 0;
        SetOutcome(position, 0, kGroupCompFailed, kDetailBadBlocks);
        passed = false;
    } else if (passed && blocks >= 1) {
        blocksRestorable = 1;
        SetOutcome(position, 1, kGroupCompRestorable, kDetailRestorable);
    } else if (passed) {
        blocksRestorable = 0;
        SetOutcome(position, 1, kGroupCompPassed, kDetailNone);
    } else if (!SetFailureOutcome(position, TestPhase::Comprehensive)) {
        StoreTestTimes(position, TestPhase::Comprehensive);
        EndWithoutCode(position, kDialogCompFailed);
        return;
    }
    StoreTestTimes(position, TestPhase::Comprehensive);
    if (!SaveResultLog(position)) {
        SetOutcome(position, 0, kGroupCompFailed, kDetailSaveFailed);
        ShowOutcomeDialog(position, kDialogSaveFailed);
        return;
    }

    if (passed && blocksRestorable == 1) {
        OfferCompRestoration(position);
    } else if (passed) {
        ShowOutcomeDialog(position,
                          afterRestoration ? kDialogCompPassedAfterRestore : kDialogCompPassed);
    } else {
        ShowOutcomeDialog(position, kDialogCompFailed);
    }
}

// One to four bad blocks of a COMPREHENSIVE TEST, none restored before.
void CTalq::OfferCompRestoration(int position) {
    if (ShowOutcomeDialog(position, kDialogCompRestoreOffer) == 0) {
        ShowOutcomeDialog(position, kDialogReinstall);
        return;
    }
    if (RestoreBadBlocks(position)) {
        ResetBadBlocks(position);
        SetOutcome(position, 1, kGroupCompRestored, kDetailRestored);
        ShowOutcomeDialog(position, kDialogCompRestored);
    } else {
        SetOutcome(position, 0, kGroupCompRestoreFailed, kDetailRestoreFailed);
        ShowOutcomeDialog(position, kDialogRestoreFailed);
    }
    SaveRestorationOutcome(position, kGroupCompRestoreFailed);
}
