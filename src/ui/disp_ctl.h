// CDispCtl: windows, frames, shadows, status bar, push buttons, keys and the
// dialogs of the text-mode user interface.
//
// Every position is (column, row), 1-based, column first; every colour is one
// of the 16 text colours (ui/colors.h); key codes are in ui/keys.h.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "ui/colors.h"
#include "ui/keys.h"

// Frame of a window: single or double line; any other value draws none
// (OpenWindow draws a double frame for every value other than 0 and 1).
enum FrameStyle : uint8_t { FrameNone = 0, FrameSingle = 1, FrameDouble = 2 };

// Three-dimensional edge of a window.
enum EdgeStyle : uint8_t { EdgeNone = 0, EdgeRaised = 1, EdgeSunken = 2 };

// The buttons a MessageBox offers, left to right; the first has the focus.
enum ButtonSet : uint8_t {
    OkOnly = 0,
    OkCancel = 1,
    YesNo = 2,
    YesNoCancel = 3,
    RetryCancel = 4,
    AbortRetryIgnore = 5,
};

enum DialogResult : uint8_t {
    ResultOk = 0,
    ResultCancel = 1,
    ResultYes = 2,
    ResultNo = 3,
    ResultRetry = 4,
    ResultAbort = 5,
    ResultIgnore = 6,
    ResultEscape = 27,  // Esc in an OkCancel dialog
    ResultNone = 99,    // Esc in any other dialog; an unknown button set
};

// The whole 80 x 25 screen, character and attribute of every cell, row by row.
constexpr int kScreenSaveBytes = platform::kTextMemoryBytes;

// The medium shade character of the desk and the title screen.
constexpr uint8_t kShadeChar = 0xB1;

class CDispCtl {
public:
    // --- Screen primitives and windows (windows.cpp) ---

    // shadow 1 adds a drop shadow; fillBlank 1 fills with blanks, any other
    // value with the shade character in fillFg; title may be null.
    void DrawWindow(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint8_t bg,
                    uint8_t frameStyle, uint8_t frameFg, uint8_t shadow, uint8_t titleFg,
                    const char* title, uint8_t edge, uint8_t fillBlank, uint8_t fillFg);
    // The same window, blank-filled, opening sideways from its middle with a
    // pause of delayMs after each step.  Leaves the cursor hidden.
    void OpenWindow(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint16_t delayMs,
                    uint8_t bg, uint8_t frameStyle, uint8_t frameFg, uint8_t shadow,
                    uint8_t titleFg, const char* title, uint8_t edge);
    void DrawStatusBar(const char* text, uint8_t fg, uint8_t bg);
    void DrawShadow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
    void DrawRaisedEdge(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint8_t attr);
    void DrawSunkenEdge(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint8_t attr);
    void DrawCenteredTitle(uint8_t left, uint8_t row, uint8_t right, uint8_t bg, uint8_t fg,
                           const char* text);
    void FillAttribute(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr);
    // Sets the attribute of the cell under the cursor, leaving its character.
    void SetCellAttribute(uint8_t attr);

    // The standard desk: rows 6 to 5 + height in light-blue shade on light
    // gray (height 19 or 20).
    void DrawDesk(uint8_t height);
    // The empty status bar on row 25.
    void DrawEmptyStatusBar();
    // The empty status bar with the Yes/No key help: "ENTER" and "ESC" in red,
    // "Yes" and "No" in black, on light gray.
    void DrawYesNoKeyHelp();
    // Writes text from (column, row) in attr, cell by cell, never scrolling.
    void WriteAt(uint8_t column, uint8_t row, uint8_t attr, const char* text);

    // --- Keys and push buttons (keys.cpp, buttons.cpp) ---

    // 1 when a keystroke waits in the keyboard buffer (it stays there); never
    // waits.  Inline: the scans ask it after every command.
    uint8_t KeyPressed() { return platform::Machine().KeyCheck(nullptr) ? 1 : 0; }
    // Waits for a keystroke; its character code (0 for extended keys).
    uint8_t ReadKey();
    // Waits for a keystroke; both its character and its scan code.
    platform::KeyStroke ReadKeyStroke();
    // Reads and drops every keystroke already waiting.
    void FlushKeys();

    // An eight-cell bar at (x..x+7, y) with its label from labelX.  raised 1:
    // up, with a half-block shadow; 0: pressed, shadow row blanked in the
    // surface colour; other: bar and label only.  focused 1: label in focusFg.
    void DrawButton(uint8_t x, uint8_t y, uint8_t bg, uint8_t fg, uint8_t surface,
                    uint8_t focusFg, uint8_t labelX, const char* label, uint8_t raised,
                    uint8_t focused);
    // Press feedback: the bar's first cell blanked in the surface colour and
    // the button drawn pressed one column to the right.
    void PressButton(uint8_t x, uint8_t y, uint8_t bg, uint8_t fg, uint8_t surface,
                     uint8_t focusFg, uint8_t labelX, const char* label, uint8_t focused);

    // --- Dialogs (message_box.cpp, list_box.cpp, result_box.cpp) ---

    // Modal message or question over the saved screen; the screen is put
    // back cell for cell before it returns.
    DialogResult MessageBox(const char* text, uint8_t animate, uint8_t bg, uint8_t textFg,
                            uint8_t frameStyle, uint8_t frameFg, uint8_t shadow,
                            uint8_t buttonSet, uint8_t buttonBg, uint8_t buttonFg,
                            uint8_t buttonFocusFg, uint8_t titleFg, const char* title,
                            uint8_t edge);

    // Scrolling selection list: the index chosen with Enter, -1 for Esc,
    // index + 100/110/120 for F1/F2/F4 (fkeysA 1), + 130/140 for F3/F8
    // (fkeysB 1), 0 at once for an item longer than 78 characters.
    int16_t ListBox(uint8_t left, uint8_t top, uint8_t animate, uint8_t frameStyle, uint8_t bg,
                    uint8_t itemFg, uint8_t frameFg, uint8_t shadow, const char* header,
                    uint8_t headerFg, const char* const* items, uint16_t count, uint8_t rows,
                    uint16_t groupCount, const uint16_t* groupSizes, uint8_t highlightBg,
                    uint8_t edge, uint8_t reserved, uint8_t fkeysA, uint8_t fkeysB);

    // The full-screen outcome dialog: 1 for Yes and Ok, 0 for No and Esc.
    uint8_t ResultBox(uint8_t bg, uint8_t textFg, uint8_t frameFg, uint8_t titleFg,
                      const char* title, uint8_t lineCount, const char* const* lines,
                      uint8_t askYesNo, uint8_t showErrorCode, uint8_t showModel,
                      uint8_t infoRow, const char* model, uint16_t errorCode,
                      const char* errorSuffix, uint8_t showNumber, int16_t number);
};
