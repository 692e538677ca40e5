// The steps of the entry routine, written once over any object that offers
// the three flows (RunInteractive, RunUnattended, RunFirstDrive).  The
// program runs them on its CTalq; tests run them on a recording stand-in so
// that the routine can be checked apart from the flows.
#pragma once

#include <cstdint>

#include "app/entry.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace entry {

constexpr int kExitOk = 0;
constexpr int kExitParameterError = 245;
// The silent run refused (Windows, or an unsuitable video mode) before it
// touched a drive: 0 would read as a passed test.
constexpr int kExitSilentRunRefused = 247;

constexpr uint8_t kModeGreyText80 = 2;
constexpr uint8_t kModeColourText80 = 3;
constexpr uint8_t kModeMonoText80 = 7;

// Under this DOS version the whole run takes place in video mode 2.
constexpr uint8_t kGreyModeDosMajor = 6;
constexpr uint8_t kGreyModeDosMinor = 20;

constexpr uint8_t kClosingAttribute = 0x07;  // light grey on black

inline constexpr char kWindowsMessage[] = "This program does not run under Windows environment.";
inline constexpr char kParameterErrorMessage[] = "Parameter Error! Please input correct parameters.";
inline constexpr char kThankYouMessage[] = "Thank you for using TALQ.";
inline constexpr char kRemoveDisketteMessage[] = "Please remove DOS diskette from the PC and turn the power off.";

inline bool IsLetter(char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }

// The first characters of the first two arguments; a lone S or s means the
// QUICK TEST only.
struct CommandLetters {
    char mode = 0;
    char kind = 0;
};

inline CommandLetters ReadCommandLetters(int argc, char** argv) {
    CommandLetters letters;
    if (argc < 2) return letters;
    letters.mode = argv[1][0];
    if (argc >= 3) {
        letters.kind = argv[2][0];
    } else if (IsLetter(letters.mode, 'S')) {
        letters.kind = 'q';
    }
    return letters;
}

// Puts back the video mode found at start when the run switched it.
struct ModeKeeper {
    bool switched = false;
    uint8_t savedMode = 0;
    void Restore() const {
        if (switched) SetVideoMode(savedMode);
    }
};

inline int ParameterError(const ModeKeeper& mode) {
    platform::DosPrint("\n%s\n", kParameterErrorMessage);
    mode.Restore();
    return kExitParameterError;
}

inline int Closing(const ModeKeeper& mode) {
    mode.Restore();
    platform::console::SetAttribute(kClosingAttribute);
    platform::console::ClearScreen();
    platform::console::ShowCursor();
    platform::DosPrint("%s\n%s\n", kThankYouMessage, kRemoveDisketteMessage);
    return kExitOk;
}

template <class App>
int RunEntryRoutine(App& app, int argc, char** argv) {
    const CommandLetters letters = ReadCommandLetters(argc, argv);
    // The interactive, C and Q runs end their refusals with 0 as ever.
    const int refused = IsLetter(letters.mode, 'S') ? kExitSilentRunRefused : kExitOk;
    platform::console::ClearScreen();
    if (CheckWindows() != 0) {
        platform::DosPrint("%s\n", kWindowsMessage);
        return refused;
    }

    ModeKeeper mode;
    mode.savedMode = CheckVideoMode(refused);
    uint8_t dosMajor = 0;
    uint8_t dosMinor = 0;
    platform::Machine().DosVersion(&dosMajor, &dosMinor);
    if (dosMajor == kGreyModeDosMajor && dosMinor == kGreyModeDosMinor) {
        SetVideoMode(kModeGreyText80);
        mode.switched = true;
    }

    if (argc >= 2) {
        if (IsLetter(letters.mode, 'C') || IsLetter(letters.mode, 'Q')) {
            app.RunUnattended(letters.mode);
            return Closing(mode);
        }
        if (!IsLetter(letters.mode, 'S')) return ParameterError(mode);
        if (!IsLetter(letters.kind, 'C') && !IsLetter(letters.kind, 'Q')) return ParameterError(mode);
        const int status = app.RunFirstDrive(letters.kind);
        mode.Restore();
        platform::console::ClearScreen();
        return status;
    }
    app.RunInteractive();
    return Closing(mode);
}

}  // namespace entry
