/*
 * Turns the program's exit status into one line of text by looking it up in one of two tables. The
 * command line decides which table applies, since the same number can mean different things in a
 * silent run and in the other runs. Two statuses are settled before any lookup: the parameter
 * error, and the silent run's pass. A status found nowhere gets a general sentence, so the caller
 * can print the result without a null check.
 */
#include "pc_kernel/talq_exit_meaning.h"

#include "app/entry_routine.h"
#include "app/outcome_codes.h"

namespace pc {
namespace {

// One table row. `text` points to a string literal, so the pointer handed out stays valid for the
// whole run.
struct Meaning {
    int status;
    const char* text;
};

// The silent run: its outcome.  A failed test's status is the detail byte
// of its code (A1xx, or B1xx from the COMPREHENSIVE TEST).
constexpr Meaning kSilentMeanings[] = {
    {outcome::kDetailBadBlocks, "The test found bad blocks."},
    {outcome::kDetailBufferMismatch, "The test failed: the data read back differed."},
    {outcome::kDetailTimeout, "The test failed: a drive command did not finish in time."},
    {outcome::kDetailHardware, "The test failed: the drive reported a hardware error."},
    {outcome::kDetailPreSmart, "The test failed: SMART reports a threshold exceeded."},
    {outcome::kDetailSmartOther,
     "The test failed: SMART's threshold was exceeded during the test."},
    {outcome::kDetailBufferTest, "The test failed: the buffer write/read test failed."},
    {outcome::kDetailSmartZero, "The test failed: a fatal entry in the drive's error history."},
    {outcome::kDetailSmartOne, "The test failed: a pre-failure attribute at its threshold."},
    {outcome::kExitSaveFailed, "The outcome could not be written to the drive."},
    {outcome::kExitUnclassifiedFailure, "The test failed (another cause, or none could be found)."},
    {outcome::kExitNoDrive, "No drive answered at position 0 (primary master)."},
    {outcome::kExitOtherSupplier, "The drive at position 0 is not a ZORVALE drive."},
    {outcome::kExitUnsupportedModel,
     "The drive at position 0 is a model this version does not support."},
    {outcome::kExitQuickAborted, "The QUICK TEST was aborted with F10."},
    {outcome::kExitCompAborted, "The COMPREHENSIVE TEST was aborted with F10."},
    {outcome::kExitOutOfMemory, "Not enough memory for the transfer buffers or the drive records."},
    {entry::kExitSilentRunRefused,
     "Refused before any drive was touched: Windows, or not a text mode."},
};

// The interactive run and the unattended runs with a summary.
constexpr Meaning kOtherMeanings[] = {
    {entry::kExitOk, "The run ended; its outcome is on the screen and on the drive."},
    {outcome::kExitOutOfMemoryUnattended,
     "Not enough memory for the transfer buffers or the drive records."},
};

// Returns the text of the first row with this status, so a second row with the same status would
// never be reached. nullptr means no row matched. N is deduced from the array, so rows can be
// added without keeping a count.
template <int N>
const char* Find(const Meaning (&table)[N], int status) {
    for (const Meaning& meaning : table) {
        if (meaning.status == status) return meaning.text;
    }
    return nullptr;
}

}  // namespace

const char* TalqExitMeaning(int status, int argc, char* const* argv) {
    // Tested before the letters are read, because this status means the same for every run and has
    // no row in either table.
    if (status == entry::kExitParameterError) return "Bad command line (\"Parameter Error!\").";
    const entry::CommandLetters letters = entry::ReadCommandLetters(argc, const_cast<char**>(argv));
    const char* text = nullptr;
    if (entry::IsLetter(letters.mode, 'S')) {
        const bool comprehensive = entry::IsLetter(letters.kind, 'C');
        // A pass is answered here and not from the table because its text depends on the second
        // letter: with 'C' both tests are named, otherwise the QUICK TEST alone.
        if (status == outcome::kExitPassed) {
            return comprehensive ? "The QUICK and COMPREHENSIVE TESTs passed without a bad block."
                                 : "The QUICK TEST passed without a bad block.";
        }
        text = Find(kSilentMeanings, status);
    } else {
        text = Find(kOtherMeanings, status);
    }
    return text != nullptr ? text : "TALQ gives no meaning to this status for this run.";
}

}  // namespace pc
