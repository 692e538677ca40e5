#include "app/entry.h"

#include "platform/console.h"
#include "platform/platform.h"

// Stand-in until the entry routine lands: shows a line and waits for a key.
int TalqMain(int, char**) {
    platform::console::SetAttribute(0x1F);
    platform::console::ClearScreen();
    platform::console::GotoXY(20, 12);
    platform::console::PutString("TALQ - press any key");
    platform::Machine().KeyRead();
    return 0;
}
