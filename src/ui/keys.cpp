// Keyboard reading through the keyboard BIOS.  The waiting reads use the
// blocking read: that is where the machine idles until the user types.
#include "ui/disp_ctl.h"

uint8_t CDispCtl::ReadKey() { return platform::Machine().KeyRead().charCode; }

platform::KeyStroke CDispCtl::ReadKeyStroke() { return platform::Machine().KeyRead(); }

void CDispCtl::FlushKeys() {
    while (KeyPressed()) ReadKeyStroke();
}
