// The fourteen outcome dialogs as drawn for a drive record, and the detail
// byte of a failed test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/outcome_codes.h"
#include "outcome_fixture.h"

namespace outcome_test {
namespace {

class DialogTest : public OutcomeTest {
protected:
    // Tests that change the record or need an untouched screen call Start again themselves.
    void SetUp() override { Start(); }

    // A fresh machine and application with the record the pictures show.
    void Start() {
        Boot({SupportedDrive()});
        // The records exist only after this call. A failure here leaves Start alone, not a test
        // that called it from its own body.
        ASSERT_TRUE(app->AllocateDriveRecords());
        DriveRecord& record = app->records[0];
        // Longer than 20 characters, so the model line shows a cut.
        std::strcpy(record.model, "ZORVALE KRL6080AVEG-EXTENDED");
        // Eight blanks and twelve characters fill a 20-character field, with the serial at its
        // right end.
        std::strcpy(record.serial, "        ZV80A1234567");
        // The dialogs show this as four hex digits followed by the two characters set below:
        // A101L8.
        record.errorCode = 0xA101;
        record.codeModelChar = 'L';
        record.codeSerialDigit = '8';
        app->compMinutes = 7;
    }

    // Shows one dialog answered with `key`; its screen while it waited.
    test::Screen Show(int number, const std::string& key, uint8_t* answer,
                      bool withCode = true) {
        // The keys must be queued before the dialog opens, because the call returns only once it
        // has been answered.
        Keys(key);
        *answer = app->ShowOutcomeDialog(0, static_cast<uint8_t>(number), withCode);
        EXPECT_FALSE(waits().empty());
        // The expectation above does not stop the test, so an empty list is caught here before
        // back() would be undefined.
        return waits().empty() ? test::Screen() : waits().back().screen;
    }
};

TEST_F(DialogTest, EveryDialogAsTheTechnicianSeesIt) {
    for (int number = 1; number <= kDialogCount; ++number) {
        SCOPED_TRACE("dialog " + std::to_string(number));
        // A new machine for each dialog, so nothing drawn by the one before can show up in the
        // comparison.
        Start();
        // Neither 0 nor 1, so a dialog that returned some untouched value could not pass for an
        // answer.
        uint8_t answer = 9;
        const test::Screen screen = Show(number, "Enter", &answer);
        EXPECT_EQ(answer, 1);
        const std::string chars = test::PictureDiff(Picture(number).chars,
                                                    test::CharPicture(screen, kWholeScreen));
        EXPECT_TRUE(chars.empty()) << "characters:\n" << chars;
        // Compared apart from the characters, so a failure tells whether the text or only its
        // colours differ.
        const std::string colours = test::PictureDiff(
            Picture(number).colours, test::AttrPicture(screen, kWholeScreen, kDialogColours));
        EXPECT_TRUE(colours.empty()) << "colours:\n" << colours;
        EXPECT_EQ(DialogOn(screen), number);
    }
}

TEST_F(DialogTest, QuestionsAnswerNoWithEscAndOkClosesOnAnyKey) {
    uint8_t answer = 9;
    Show(app->kDialogQuickCompOffer, "Esc", &answer);
    EXPECT_EQ(answer, 0);
    // Right moves from Yes to No before Enter confirms, so the same Enter that accepts in the test
    // above declines here.
    Show(app->kDialogQuickRestoreOffer, "Right Enter", &answer);
    EXPECT_EQ(answer, 0);
    // A dialog with only OK returns 1 even for Esc; 0 is the answer No to a question.
    Show(app->kDialogQuickOnly, "Esc", &answer);
    EXPECT_EQ(answer, 1);
}

TEST_F(DialogTest, MinutesStandOverTheBlanksBeforeTheWord) {
    // The number starts at the left of three columns in front of "minutes.": 7 leaves two blanks,
    // 42 leaves one, and 123 fills them and touches the word. Each line is 11 characters long, the
    // width read back below.
    const struct {
        uint16_t minutes;
        const char* line;
    } cases[] = {{7, "7  minutes."}, {42, "42 minutes."}, {123, "123minutes."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        for (int number : {5, 7}) {
            Start();
            // Has to follow Start, which sets the estimate back to 7.
            app->compMinutes = c.minutes;
            uint8_t answer = 0;
            const test::Screen screen = Show(number, "Enter", &answer);
            EXPECT_EQ(TextOn(screen, 15, 14, 11), c.line) << "dialog " << number;
        }
    }
}

// A failed test that set no code: the dialog's code line stays without one.
TEST_F(DialogTest, CodeLineWithoutACode) {
    for (int number : {9, 14}) {
        Start();
        uint8_t answer = 0;
        // The record still holds A101h from Start, so the blank code comes from the false passed
        // here and not from an empty record.
        const test::Screen screen = Show(number, "Enter", &answer, false);
        EXPECT_EQ(DialogOn(screen), number);
        // The label takes 14 of the 30 columns read; the other 16 must be blank, so any leftover
        // of a code would show.
        EXPECT_EQ(TextOn(screen, 15, 12, 30), "Error Code  : " + std::string(16, ' '));
    }
}

// One row of inputs for FailureDetail and the detail byte it must return. The phase is passed as
// an argument; class, step and SMART result are set on the application and its record.
struct DetailCase {
    const char* name;
    TestPhase phase;
    uint8_t errorClass;
    uint8_t step;
    uint8_t smartResult;
    uint8_t detail;
};

class FailureDetailTest : public OutcomeTest {};

TEST_F(FailureDetailTest, ByClassStepAndSmartResult) {
    using outcome::kNoFailureDetail;
    constexpr TestPhase Q = TestPhase::Quick;
    constexpr TestPhase C = TestPhase::Comprehensive;
    // Classes 2 to 6 decide the detail alone, whatever the step. Class 7 looks at the step: in the
    // QUICK TEST 1 gives 06h, 2 gives 08h and 6 takes the SMART verdict; in the COMPREHENSIVE TEST
    // only 8 does. A verdict of '1' or '0' is passed on as its character code, 31h or 30h, and
    // another one gives 07h. Remaining steps give 99h.
    const DetailCase cases[] = {
        {"time-out", Q, 2, 3, 1, 0x04},
        {"time-out, COMPREHENSIVE", C, 2, 7, 1, 0x04},
        {"hardware", Q, 3, 5, 1, 0x05},
        {"hardware, COMPREHENSIVE", C, 3, 7, 1, 0x05},
        {"log full", Q, 4, 3, 1, 0x01},
        {"log full, COMPREHENSIVE", C, 4, 7, 1, 0x01},
        {"buffer mismatch", Q, 5, 2, 1, 0x03},
        {"buffer mismatch, COMPREHENSIVE", C, 5, 7, 1, 0x03},
        {"sense data failed", Q, 6, 4, 1, 0x99},
        {"sense data failed, COMPREHENSIVE", C, 6, 7, 1, 0x99},
        {"other at the pre-SMART check", Q, 7, 1, 3, 0x06},
        {"other at the buffer test", Q, 7, 2, 1, 0x08},
        {"post-SMART '1'", Q, 7, 6, '1', 0x31},
        {"post-SMART '0'", Q, 7, 6, '0', 0x30},
        {"post-SMART other verdict", Q, 7, 6, 3, 0x07},
        {"other at a scan", Q, 7, 3, 1, 0x99},
        {"other at the seek test", Q, 7, 5, 1, 0x99},
        {"COMPREHENSIVE post-SMART '1'", C, 7, 8, '1', 0x31},
        {"COMPREHENSIVE post-SMART '0'", C, 7, 8, '0', 0x30},
        {"COMPREHENSIVE post-SMART other verdict", C, 7, 8, 0, 0x07},
        {"COMPREHENSIVE other at its scan", C, 7, 7, '1', 0x99},
        {"COMPREHENSIVE other at step 1", C, 7, 1, 1, 0x99},
        // The SMART detail belongs to each test's own post-SMART step.
        {"COMPREHENSIVE other at step 6", C, 7, 6, '1', 0x99},
        {"QUICK TEST other at step 8", Q, 7, 8, '1', 0x99},
        {"no class", Q, 0, 3, 1, kNoFailureDetail},
        {"unknown class", C, 8, 7, 1, kNoFailureDetail},
        {"class 1", Q, 1, 6, '1', kNoFailureDetail},
    };
    // One boot serves every row, because the loop sets all three stored inputs anew before each
    // call.
    Boot({SupportedDrive()});
    ASSERT_TRUE(app->AllocateDriveRecords());
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.name);
        app->errorClass = c.errorClass;
        app->records[0].currentStep = c.step;
        app->smartResult = c.smartResult;
        EXPECT_EQ(app->FailureDetail(0, c.phase), c.detail);
    }
}

}  // namespace
}  // namespace outcome_test
