// The interactive flow: disclaimer, discovery, and the configuration screen
// in a loop until the user quits.
#include "app/talq.h"
#include "platform/platform.h"
#include "ui/colors.h"

using namespace ui;

namespace {

constexpr int kExitOutOfMemory = 1;

constexpr uint16_t kErrorWindowStepMs = 10;

}  // namespace

int CTalq::RunInteractive() {
    // Declining here leaves nothing to free, as no buffer or record has been allocated yet.
    if (ShowDisclaimer() != 1) return 0;
    // Without its buffers or records the program cannot run at all; the
    // video mode is deliberately left as it is on this way out.
    if (!AllocateBuffers(kReadBufferBytes, kWriteBufferBytes) || !AllocateDriveRecords()) {
        ShowOutOfMemory();
        platform::DosExit(kExitOutOfMemory);
    }
    const DriveCounts counts = DiscoverDrives();
    // Unsupported drives and those of other suppliers count too, so the list also appears when
    // none of the drives found can be tested.
    if (counts.ownBrand == 0 && counts.other == 0) {
        ShowNoDriveWarning();
        FreeBuffers();
        return 0;
    }
    RunConfigurationLoop(counts);
    return 0;
}

void CTalq::RunConfigurationLoop(DriveCounts counts) {
    // Starting at 0 is harmless: discovery left tested at 0, so the first refresh changes nothing.
    int8_t selected = 0;
    for (;;) {
        // Keys typed during a test or a dialog must not choose anything here.
        FlushKeys();
        // Must come before the resets below, because UpdateDriveRow reads blocksRestorable to
        // choose DONE. The range check skips the -1 left by a declined quit.
        if (selected >= 0 && selected < kDrivePositions) RefreshTestedRow(selected);
        errorClass = 0;
        blocksRestorable = 0;
        // A leftover 1 would make QuickOutcome treat the next test as aborted and drop its result.
        abortRequested = 0;
        compMinutes = 0;
        selected = SelectDrive(counts);
        if (selected < 0) {
            if (ConfirmQuit()) {
                FreeBuffers();
                return;
            }
            continue;
        }
        switch (records[selected].driveClass) {
            case kClassSupported:
                // Cleared before the test because EndWithoutCode may set it again during
                // QuickOutcome; an old 1 would keep a new result out of the row.
                rowWithoutCode[selected] = 0;
                QuickOutcome(selected, RunQuickTestBranch(selected));
                break;
            case kClassUnsupported:
                ShowUnsupportedModelError();
                break;
            default:
                ShowRefusal(records[selected].driveClass);
                break;
        }
    }
}

// Rewrites the row only for a finished test that has a code. An aborted quick test has tested at
// 0, and a failure without a code has already written its own row.
void CTalq::RefreshTestedRow(int position) {
    if (records[position].tested == 1 && rowWithoutCode[position] == 0) UpdateDriveRow(position);
}

// Any answer other than Yes returns false, and the loop then shows the list again.
bool CTalq::ConfirmQuit() {
    DrawDesk(19);
    DrawYesNoKeyHelp();
    return MessageBox("Are you sure you want to quit?", 1, kLightGray, kBlue, FrameDouble, kYellow,
                      1, YesNo, kGreen, kBlack, kYellow, kYellow, nullptr, EdgeNone) == ResultYes;
}

void CTalq::ShowUnsupportedModelError() {
    const uint8_t text = Attr(kYellow, kRed);
    OpenWindow(13, 11, 54, 8, kErrorWindowStepMs, kRed, FrameDouble, kYellow, 1, kYellow, "ERROR",
               EdgeNone);
    WriteAt(15, 13, text, " Cannot perform test on non-supported ZORVALE HDD ");
    WriteAt(15, 14, text, " PLEASE SEARCH FOR A NEW VERSION OF TALQ PROGRAM  ");
    DrawButton(35, 16, kGreen, kBlack, kRed, kYellow, 38, "OK", 1, 1);
    // Keys other than Enter and Esc are ignored, so the message stays until it is acknowledged.
    for (;;) {
        const uint8_t key = ReadKey();
        if (key == kKeyEnter || key == kKeyEsc) return;
    }
}

// Every class except the other supplier's gets the text for an empty position, so a new drive
// class would need its own case in the loop.
void CTalq::ShowRefusal(uint8_t driveClass) {
    const char* text = driveClass == kClassOtherSupplier ? " Cannot perform test on NON-ZORVALE HDD! "
                                                         : " There is no HDD present! ";
    MessageBox(text, 1, kRed, kWhite, FrameDouble, kYellow, 1, OkOnly, kGreen, kBlack, kYellow,
               kYellow, "ERROR", EdgeNone);
}
