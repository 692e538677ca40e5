// F10 during a long drive operation: ask whether to quit, over the current
// screen, and put the screen back as it was.
#include "app/talq.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace console = platform::console;

bool CTalq::TakeWaitingKey() {
    // Any other keystroke is consumed here, so keys typed during a test do
    // not pile up in the keyboard buffer.
    if (!ui::IsExtended(ReadKeyStroke(), ui::kScanF10)) return false;

    // Without a save area the question is still asked; only the status bar
    // then keeps the key help instead of what was there.
    void* screenSave = platform::DosAllocate(kScreenSaveBytes);
    if (screenSave != nullptr) {
        console::SaveRect(1, 1, platform::kScreenColumns, platform::kScreenRows, screenSave);
    }
    DrawYesNoKeyHelp();
    const DialogResult answer =
        MessageBox("Are you sure you want to quit?", 1, ui::kLightGray, ui::kBlue, FrameDouble,
                   ui::kYellow, 1, YesNo, ui::kGreen, ui::kBlack, ui::kYellow, ui::kYellow, nullptr,
                   EdgeNone);
    if (screenSave != nullptr) {
        console::RestoreRect(1, 1, platform::kScreenColumns, platform::kScreenRows, screenSave);
        platform::DosRelease(screenSave);
    }
    return answer == ResultYes;
}
