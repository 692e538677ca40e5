#include "host/terminal_front_end.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "host/cp437.h"
#include "host/ncurses_wide.h"
#include "host/stop_signals.h"
#include "host/terminal_capabilities.h"
#include "host/terminal_colours.h"
#include "host/terminal_glyphs.h"
#include "host/terminal_keys.h"
#include "platform/platform.h"

namespace host {
namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

// Esc must reach the program at once, not after the usual second that
// curses waits for the rest of an escape sequence.
constexpr int kEscapeDelayMs = 25;
// How long one look at the keyboard waits while the program waits for a key.
constexpr int kKeyPollMs = 20;
constexpr int kMostColours = 256;
// Redraws at most this often in wall time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(33);
// A virtual-time run looks at the wall clock this often in machine time.
constexpr uint64_t kVirtualRefreshStepNs = 10 * sim::kNsPerMs;

SCREEN* screen = nullptr;

// One PC character in the terminal's character set: Unicode under a UTF-8
// locale; otherwise the terminal's line-drawing set (ncurses sends it with
// the terminal's own switch), ASCII, or the locale's own character where
// it has one.
void SetCellText(cchar_t* cell, uint8_t character, attr_t attributes, short pair, bool utf8) {
    wchar_t text[CCHARW_MAX] = {static_cast<wchar_t>(Cp437ToUnicode(character)), L'\0'};
    if (!utf8) {
        const NarrowGlyph glyph = NarrowGlyphOf(character);
        if (glyph.kind == NarrowGlyph::LineDrawing) {
            attr_t lineAttributes = A_NORMAL;
            short linePair = 0;
            getcchar(NCURSES_WACS(glyph.letter), text, &lineAttributes, &linePair, nullptr);
            attributes |= lineAttributes;
        } else if (glyph.kind == NarrowGlyph::Ascii) {
            text[0] = static_cast<wchar_t>(glyph.letter);
        } else {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            if (std::wcrtomb(bytes, text[0], &state) == static_cast<size_t>(-1)) text[0] = L'?';
        }
        text[1] = L'\0';
    }
    setcchar(cell, text, attributes, pair, nullptr);
}

constexpr int kStatusLineRow = kScreenRows;  // the first row below the PC screen

}  // namespace

TerminalFrontEnd::StartResult TerminalFrontEnd::Start(std::string* message) {
    std::setlocale(LC_ALL, "");
    utf8_ = LocaleIsUtf8();
    const TerminalKind kind = KindOfTerminal();
    if (kind == TerminalKind::NoCursorAddressing) {
        const char* term = std::getenv("TERM");
        *message = std::string("TERM=") + (term != nullptr ? term : "") +
                   " cannot place the cursor; TALQ needs a full-screen terminal";
        return StartResult::Failed;
    }
    screen = kind == TerminalKind::Unknown ? nullptr : newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        *message = "cannot use the terminal (check TERM)";
        return StartResult::Failed;
    }
    set_term(screen);
    if (COLS < kScreenColumns || LINES < kScreenRows) {
        *message = "the terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
                   " characters; TALQ needs at least 80 x 25";
        endwin();
        delscreen(screen);
        screen = nullptr;
        return StartResult::TooSmall;
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(kEscapeDelayMs);
    if (has_colors()) {
        start_color();
        colours_ = COLORS < kMostColours ? COLORS : kMostColours;
    }
    curs_set(0);
    cursorShown_ = 0;
    started_ = true;
    return StartResult::Started;
}

void TerminalFrontEnd::Stop() {
    if (!started_) return;
    started_ = false;
    curs_set(1);
    endwin();
    delscreen(screen);
    screen = nullptr;
    std::fflush(stdout);
}

void TerminalFrontEnd::Attach(sim::Machine& machine, const CommandWatch& commands) {
    machine_ = &machine;
    ports_ = &commands;
    machine.GetClock().onWallRefresh = [this] { Refresh(); };
    machine.onKeyWait = [this](sim::Machine&) { return WaitForKey(); };
    if (!machine.GetClock().RealTime()) ScheduleVirtualRefresh();
}

// Virtual time has no wall refresh of its own: a clock event every few ms
// of machine time redraws when a frame's worth of wall time has passed, so
// the screen moves and typed keys (F10) arrive during a long test.
void TerminalFrontEnd::ScheduleVirtualRefresh() {
    machine_->GetClock().Repeat(kVirtualRefreshStepNs, [this] {
        if (std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval) Refresh();
    });
}

// While the program works: keys typed meanwhile go into the BIOS buffer (so
// F10 reaches a running test), then the screen is brought up to date.
void TerminalFrontEnd::Refresh() {
    StopSignals::ThrowIfCaught();
    TakeTypedKeys();
    Draw();
}

bool TerminalFrontEnd::WaitForKey() {
    Draw();
    for (;;) {
        StopSignals::ThrowIfCaught();
        if (ReadInput(kKeyPollMs) == Input::Key) return true;
        // Idle time passes on the machine too: the tick counter moves on.
        machine_->GetClock().CatchUpWithWall();
        if (!machine_->GetKeyboard().Empty()) return true;
    }
}

void TerminalFrontEnd::TakeTypedKeys() {
    while (ReadInput(0) != Input::Nothing) {
    }
}

TerminalFrontEnd::Input TerminalFrontEnd::ReadInput(int timeoutMs) {
    wtimeout(stdscr, timeoutMs);
    wint_t code = 0;
    const int kind = wget_wch(stdscr, &code);
    if (kind == ERR) return Input::Nothing;
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
        clearok(curscr, TRUE);
        Draw();
        return Input::Other;
    }
    const auto key = KeyStrokeFromTerminal(kind == KEY_CODE_YES, code);
    // A full buffer loses the key, as on the PC.
    return key && machine_->GetKeyboard().Push(*key) ? Input::Key : Input::Other;
}

void TerminalFrontEnd::Draw() {
    if (COLS < kScreenColumns || LINES < kScreenRows) {
        DrawTooSmallNotice();
    } else {
        DrawPcScreen();
        if (LINES > kStatusLineRow) DrawStatusLine();
        PlaceCursor();
    }
    wnoutrefresh(stdscr);
    doupdate();
    lastDraw_ = std::chrono::steady_clock::now();
}

void TerminalFrontEnd::DrawPcScreen() {
    const uint8_t* memory = machine_->TextMemory();
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            const uint8_t* cell = memory + (row * kScreenColumns + column) * 2;
            DrawCell(column, row, cell[0], cell[1]);
        }
    }
}

// A terminal shrunk below the PC screen shows why instead of a cut screen;
// the run goes on, and the screen comes back once the terminal is big
// enough (the resize redraws).
void TerminalFrontEnd::DrawTooSmallNotice() {
    werase(stdscr);
    const std::string lines[] = {
        "The terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
        "TALQ needs at least 80 x 25 to show the PC screen.",
        "The run goes on; enlarge the terminal to see it.",
    };
    int row = 0;
    for (const std::string& line : lines) mvwaddnstr(stdscr, row++, 0, line.c_str(), COLS);
    if (cursorShown_ != 0) {
        curs_set(0);
        cursorShown_ = 0;
    }
}

void TerminalFrontEnd::DrawStatusLine() {
    const double rate = rate_.Update(ports_->MediaBytesCommanded(), machine_->GetClock().Now());
    const std::string text = StatusLineText(*ports_, rate, machine_->GetClock().Now());
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    mvwaddnstr(stdscr, kStatusLineRow, 0, text.c_str(), COLS);
    wclrtoeol(stdscr);
}

void TerminalFrontEnd::DrawCell(int column, int row, uint8_t character, uint8_t attribute) {
    attr_t attributes = A_NORMAL;
    short pair = 0;
    if (colours_ >= 8) {
        const CellColours colours = ColoursOfAttribute(attribute, colours_);
        pair = PairOf(colours.foreground, colours.background);
        if (colours.bold) attributes |= A_BOLD;
    } else {
        const MonochromeLook look = MonochromeLookOf(attribute);
        if (look.reverse) attributes |= A_REVERSE;
        if (look.bold) attributes |= A_BOLD;
    }
    cchar_t cellText;
    SetCellText(&cellText, character, attributes, pair, utf8_);
    // The bottom-right cell reports an error (the cursor cannot move on)
    // but is drawn all the same.
    mvwadd_wch(stdscr, row, column, &cellText);
}

short TerminalFrontEnd::PairOf(int foreground, int background) {
    const int key = foreground * kMostColours + background;
    const auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    const int next = static_cast<int>(pairs_.size()) + 1;  // pair 0 is the terminal's own
    if (next >= COLOR_PAIRS || next > SHRT_MAX) return 0;
    init_pair(static_cast<short>(next), static_cast<short>(foreground), static_cast<short>(background));
    pairs_.emplace(key, static_cast<short>(next));
    return static_cast<short>(next);
}

void TerminalFrontEnd::PlaceCursor() {
    const int column = machine_->CursorColumn() - 1;
    const int row = machine_->CursorRow() - 1;
    const bool inside = column >= 0 && column < kScreenColumns && row >= 0 && row < kScreenRows;
    const int shown = machine_->CursorVisible() && inside ? 1 : 0;
    if (shown) wmove(stdscr, row, column);
    if (shown != cursorShown_) {
        curs_set(shown);
        cursorShown_ = shown;
    }
}

}  // namespace host
