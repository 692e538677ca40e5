// The error codes of a drive's outcome and the exit statuses of the silent
// run.  An error code's high byte is its group (which test or restoration,
// and how it ended), its low byte the detail; it is shown as "%X" followed by
// the record's two suffix characters.
#pragma once

#include <cstdint>

namespace outcome {

// Groups.
constexpr uint8_t kGroupQuickPassed = 0xA0;
constexpr uint8_t kGroupQuickFailed = 0xA1;
constexpr uint8_t kGroupQuickRestorable = 0xD2;  // one bad block, restoration offered
constexpr uint8_t kGroupQuickRestored = 0xD0;  // restored, COMPREHENSIVE TEST declined
constexpr uint8_t kGroupQuickRestoreFailed = 0xD1;
constexpr uint8_t kGroupCompPassed = 0xB0;
constexpr uint8_t kGroupCompFailed = 0xB1;
constexpr uint8_t kGroupCompRestorable = 0xE2;  // one to four bad blocks, restoration offered
constexpr uint8_t kGroupCompRestored = 0xE0;
constexpr uint8_t kGroupCompRestoreFailed = 0xE1;

// Details.
constexpr uint8_t kDetailNone = 0x00;
constexpr uint8_t kDetailBadBlocks = 0x01;  // also a log that filled up
constexpr uint8_t kDetailRestorable = 0x02;
constexpr uint8_t kDetailBufferMismatch = 0x03;
constexpr uint8_t kDetailTimeout = 0x04;
constexpr uint8_t kDetailHardware = 0x05;
constexpr uint8_t kDetailPreSmart = 0x06;  // the pre-SMART check failed
constexpr uint8_t kDetailSmartOther = 0x07;  // the post-SMART check, any other verdict
constexpr uint8_t kDetailBufferTest = 0x08;  // the buffer test failed on the drive's side
constexpr uint8_t kDetailRestored = 0x10;
constexpr uint8_t kDetailRestoreFailed = 0x11;
constexpr uint8_t kDetailSmartZero = 0x30;  // smartResult '0'
constexpr uint8_t kDetailSmartOne = 0x31;  // smartResult '1'
constexpr uint8_t kDetailSaveFailed = 0x98;  // the record could not be written
constexpr uint8_t kDetailOther = 0x99;

// What FailureDetail returns when errorClass names no known cause: such a
// failure gets no code at all.
constexpr uint8_t kNoFailureDetail = 0x00;

// A COMPREHENSIVE TEST that logs this many bad blocks fails without an offer
// to restore them.
constexpr uint8_t kTooManyToRestore = 5;

// Exit statuses of the silent run besides the detail bytes above.
constexpr int kExitPassed = 0;
constexpr int kExitOutOfMemoryUnattended = 1;  // the run with a summary screen
constexpr int kExitSaveFailed = 0x98;
constexpr int kExitNoDrive = 0xF0;
constexpr int kExitOtherSupplier = 0xF1;
constexpr int kExitUnsupportedModel = 0xF2;
constexpr int kExitQuickAborted = 0xF3;
constexpr int kExitCompAborted = 0xF4;
constexpr int kExitOutOfMemory = 0xF6;
// A failed test whose cause was not classified set no code; the run still
// reports the failure, with the catch-all detail.
constexpr int kExitUnclassifiedFailure = kDetailOther;

}  // namespace outcome
