// The fourteen outcome dialogs as one table, and the drive's row for a
// failed test that set no code.
#include <cstring>

#include "app/talq.h"
#include "ui/colors.h"

using namespace ui;

namespace {

// What the information line of a dialog shows over its placeholder line.
enum class Special : uint8_t { None, ErrorCode, Model, Minutes };

// Two kinds of dialog, the restore offers and the offers of a COMPREHENSIVE TEST, fill all six
// lines. A longer text needs a larger value here, or its initializer does not compile.
constexpr int kMaxLines = 6;

// One dialog as data. lineCount must equal the number of texts given in lines, because the entries
// behind them are null pointers. question is 1 for a dialog answered with Yes or No, and its last
// line then holds the question itself.
struct DialogText {
    const char* title;
    uint8_t colour;  // of the frame and the title
    uint8_t question;
    Special special;
    // Screen row, not an index: it is 10 plus the zero-based index of the placeholder in lines.
    // With kCodeLine third (index 2) it is 12, with kMinutesLine fifth (index 4) it is 14. Moving
    // a placeholder within lines therefore means changing this too. It is 0 where special is None.
    uint8_t infoRow;  // the placeholder's row
    uint8_t lineCount;
    const char* lines[kMaxLines];
};

constexpr char kFail[] = "F A I L";
constexpr char kWarning[] = "W A R N I N G";
constexpr char kPass[] = "P A S S";

// Placeholders: the information line is written over them at column 15.
constexpr char kCodeLine[] = "Error Code  : ";
constexpr char kModelLine[] = "You can now use your ";
// The leading blanks leave room for the number that is written in front of the word.
constexpr char kMinutesLine[] = "   minutes.";

// The texts from here on are shared between dialogs, so a change of wording shows in each dialog
// that uses the constant.
constexpr char kContact[] = "Please contact Zorvale Customer Service";
constexpr char kForRepair[] = "for repair.";
constexpr char kAllRestored[] = "All of the Bad Blocks were successfully restored.";
// This line, the next two and kMinutesLine form one running passage broken over four rows, so a
// dialog must list them together and in this order.
constexpr char kRecommendComp[] = "It is recommended that the COMPREHENSIVE TEST be";
constexpr char kSequentialScan[] = "performed next.  This will perform a sequential";
constexpr char kTakeAround[] = "Read scan of the entire HDD and it will take around";
constexpr char kAskComp[] = "Do you want to perform the COMPREHENSIVE TEST ?";
constexpr char kQuickOnly[] = "Only the QUICK TEST was performed for this HDD.";
constexpr char kNoError[] = "No Error was detected on the HDD.";
constexpr char kPassedQuick[] = "The drive passed the QUICK TEST.";
constexpr char kPassedComp[] = "The drive passed the COMPREHENSIVE TEST.";
constexpr char kBothTests[] = "Both the QUICK TEST and COMPREHENSIVE TEST have";
constexpr char kFinished[] = "finished successfully.";
constexpr char kErrorDetected[] = "An Error was detected on the HDD.";
// Ends the sentence that the preceding line of both restore offers leaves open after "any data
// saved in these".
constexpr char kDataRemoved[] = "bad blocks will be removed.";
constexpr char kProceed[] = "Do you want to proceed ?";

// Indexed by dialog number - 1.
constexpr DialogText kDialogs[] = {
    {kFail, kRed, 0, Special::ErrorCode, 12, 5,
     {"There was an error in saving the log", "file to the HDD.", kCodeLine, kContact,
      kForRepair}},
    {kWarning, kDarkGray, 1, Special::ErrorCode, 11, 6,
     {"A few Bad Blocks were detected during QUICK TEST.", kCodeLine,
      "It is possible to restore these bad blocks",
      "to good blocks.  However, any data saved in these", kDataRemoved, kProceed}},
    {kWarning, kDarkGray, 0, Special::None, 0, 5,
     {"It is recommended to reinstall the system.", "The HDD will be usable after reinstallation",
      "of the system.", "If you wish to repair the HDD, please contact",
      "the Zorvale Customer Service."}},
    {kFail, kRed, 0, Special::None, 0, 3,
     {"Some Bad Blocks were not successfully restored.", kContact, kForRepair}},
    {kPass, kGreen, 1, Special::Minutes, 14, 6,
     {kAllRestored, kRecommendComp, kSequentialScan, kTakeAround, kMinutesLine, kAskComp}},
    {kPass, kGreen, 0, Special::None, 0, 2, {kQuickOnly, kNoError}},
    {kPass, kGreen, 1, Special::Minutes, 14, 6,
     {kPassedQuick, kRecommendComp, kSequentialScan, kTakeAround, kMinutesLine, kAskComp}},
    {kPass, kGreen, 0, Special::None, 0, 3, {kPassedQuick, kQuickOnly, kNoError}},
    {kFail, kRed, 0, Special::ErrorCode, 12, 5,
     {"The drive did not pass the QUICK TEST.", kErrorDetected, kCodeLine, kContact,
      kForRepair}},
    {kWarning, kDarkGray, 1, Special::ErrorCode, 11, 6,
     {"A few Bad Blocks were detected in COMPREHENSIVE", kCodeLine,
      "It is possible to restore these bad blocks to",
      "good blocks.  However, any data saved in these", kDataRemoved, kProceed}},
    {kPass, kGreen, 0, Special::Model, 13, 4, {kAllRestored, kBothTests, kFinished, kModelLine}},
    {kPass, kGreen, 0, Special::Model, 13, 4, {kPassedComp, kBothTests, kFinished, kModelLine}},
    {kPass, kGreen, 0, Special::Model, 14, 5,
     {kPassedComp, kBothTests, kFinished, kNoError, kModelLine}},
    {kFail, kRed, 0, Special::ErrorCode, 12, 5,
     {"The drive did not pass the COMPREHENSIVE TEST.", kErrorDetected, kCodeLine, kContact,
      kForRepair}},
};
constexpr int kDialogCount = sizeof kDialogs / sizeof kDialogs[0];
// The highest dialog number must equal the row count, so adding a dialog on one side alone stops
// the build. Two swapped rows would still pass, so the order has to be kept by hand to match the
// OutcomeDialog enumerators.
static_assert(kDialogCount == CTalq::kDialogCompFailed);

}  // namespace

uint8_t CTalq::ShowOutcomeDialog(int position, uint8_t dialog, bool withCode) {
    // Number 0 and numbers above 14 draw nothing and return 0, which a caller cannot tell from No
    // or Esc. The position is not checked here.
    if (dialog < 1 || dialog > kDialogCount) return 0;
    const DialogText& d = kDialogs[dialog - 1];
    const DriveRecord& record = records[position];
    // Two bare characters without a terminator, so this must not be handled as a C string.
    const char suffix[2] = {record.codeModelChar, record.codeSerialDigit};
    // With withCode false the "Error Code" line still appears, just without a value. The model and
    // minutes lines do not depend on withCode.
    const bool code = d.special == Special::ErrorCode && withCode;
    return ResultBox(kLightGray, kBlack, d.colour, d.colour, d.title, d.lineCount, d.lines,
                     d.question, code ? 1 : 0, d.special == Special::Model ? 1 : 0, d.infoRow,
                     record.model, record.errorCode, suffix, d.special == Special::Minutes ? 1 : 0,
                     static_cast<int16_t>(compMinutes));
}

// Takes model and serial from the record but not its errorCode, which may still hold the code of
// an earlier test when the latest failure set none.
void CTalq::WriteCodelessFailRow(int position) {
    const DriveRecord& record = records[position];
    // The row of a tested drive with the code 0 and no suffix, whose code
    // column is then cut off again, so that no code stands in it.
    const rows::TestedColumns columns = {rows::kStatusFail, 0, {'\0', '\0'}};
    // Points into driveRows, so the text built here is shortened in place and is what the drive
    // list shows afterwards.
    char* row = driveRows[position];
    rows::WriteTestedRow(row, position, record.model, record.serial, familyCode, columns);
    size_t length = std::strlen(row);
    // The code 0 prints as a single '0', and the null suffix adds nothing behind it. That digit
    // must go first, because the blanks that pad the column stand before it: a text ending in
    // "FAIL   0" becomes "FAIL   " and then "FAIL". Both length checks keep an empty row from
    // being read before its start.
    if (length > 0 && row[length - 1] == '0') --length;
    while (length > 0 && row[length - 1] == ' ') --length;
    row[length] = '\0';
}
