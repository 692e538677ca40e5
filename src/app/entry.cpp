/*
 * Checks the environment for the entry routine and starts that routine on a given application
 * object. CheckVideoMode returns one of the three accepted text modes or ends the program with the
 * caller's status, while SetVideoMode silently ignores any other mode.
 */
#include "app/entry.h"

#include "app/entry_routine.h"
#include "app/talq.h"
#include "platform/platform.h"

uint8_t CheckWindows() { return platform::Machine().WindowsCheck(); }

uint8_t CheckVideoMode(int refusedStatus) {
    const uint8_t mode = platform::Machine().GetVideoMode();
    if (mode != entry::kModeGreyText80 && mode != entry::kModeColourText80 && mode != entry::kModeMonoText80) {
        // The 40-column and graphics modes get the same refusal as Windows.
        platform::DosPrint("%s\n", entry::kWindowsMessage);
        platform::DosExit(refusedStatus);
    }
    return mode;
}

void SetVideoMode(uint8_t mode) {
    if (mode == entry::kModeGreyText80 || mode == entry::kModeColourText80 || mode == entry::kModeMonoText80) {
        platform::Machine().SetVideoMode(mode);
    }
}

int TalqMain(CTalq& app, int argc, char** argv) { return entry::RunEntryRoutine(app, argc, argv); }
