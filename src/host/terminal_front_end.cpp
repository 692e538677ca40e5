#include "host/terminal_front_end.h"

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

#include "host/cp437.h"
#include "host/ncurses_wide.h"
#include "host/terminal_colours.h"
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

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t pendingSignal = 0;
struct sigaction previousActions[3];
SCREEN* screen = nullptr;

extern "C" void NoteSignal(int signal) { pendingSignal = signal; }

void CatchStopSignals() {
    pendingSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &previousActions[i]);
}

void ReleaseStopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previousActions[i], nullptr);
}

// ncursesw writes UTF-8 only under a UTF-8 locale; a bare "C" environment
// (a service, a test harness) still gets the box characters.
void ChooseLocale() {
    const char* chosen = std::setlocale(LC_ALL, "");
    if (chosen == nullptr || std::string(chosen) == "C" || std::string(chosen) == "POSIX") {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

}  // namespace

TerminalFrontEnd::StartResult TerminalFrontEnd::Start(std::string* message) {
    ChooseLocale();
    screen = newterm(nullptr, stdout, stdin);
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
    CatchStopSignals();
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
    ReleaseStopSignals();
    std::fflush(stdout);
}

void TerminalFrontEnd::Attach(sim::Machine& machine) {
    machine_ = &machine;
    machine.GetClock().onWallRefresh = [this] { Refresh(); };
    machine.onKeyWait = [this](sim::Machine&) { return WaitForKey(); };
    if (!machine.GetClock().RealTime()) ScheduleVirtualRefresh();
}

// Virtual time has no wall refresh of its own: a clock event every few ms
// of machine time redraws when a frame's worth of wall time has passed, so
// the screen moves and typed keys (F10) arrive during a long test.
void TerminalFrontEnd::ScheduleVirtualRefresh() {
    sim::Clock& clock = machine_->GetClock();
    clock.Schedule(clock.Now() + kVirtualRefreshStepNs, [this] {
        if (std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval) Refresh();
        ScheduleVirtualRefresh();
    });
}

void TerminalFrontEnd::CheckSignal() {
    if (pendingSignal != 0) throw Interrupted{pendingSignal};
}

// While the program works: keys typed meanwhile go into the BIOS buffer (so
// F10 reaches a running test), then the screen is brought up to date.
void TerminalFrontEnd::Refresh() {
    CheckSignal();
    TakeTypedKeys();
    Draw();
}

bool TerminalFrontEnd::WaitForKey() {
    Draw();
    for (;;) {
        CheckSignal();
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
    const uint8_t* memory = machine_->TextMemory();
    for (int row = 0; row < kScreenRows && row < LINES; ++row) {
        for (int column = 0; column < kScreenColumns && column < COLS; ++column) {
            const uint8_t* cell = memory + (row * kScreenColumns + column) * 2;
            DrawCell(column, row, cell[0], cell[1]);
        }
    }
    PlaceCursor();
    wnoutrefresh(stdscr);
    doupdate();
    lastDraw_ = std::chrono::steady_clock::now();
}

void TerminalFrontEnd::DrawCell(int column, int row, uint8_t character, uint8_t attribute) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(character)), L'\0'};
    attr_t attributes = A_NORMAL;
    short pair = 0;
    if (colours_ >= 8) {
        const CellColours colours = ColoursOfAttribute(attribute, colours_);
        pair = PairOf(colours.foreground, colours.background);
        if (colours.bold) attributes |= A_BOLD;
    } else {
        // No colour at all: a light background shows as reverse video.
        if ((attribute & 0x70) != 0) attributes |= A_REVERSE;
        if ((attribute & 0x08) != 0) attributes |= A_BOLD;
    }
    cchar_t cellText;
    setcchar(&cellText, text, attributes, pair, nullptr);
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
    const bool inside = column >= 0 && column < kScreenColumns && column < COLS && row >= 0 &&
                        row < kScreenRows && row < LINES;
    const int shown = machine_->CursorVisible() && inside ? 1 : 0;
    if (shown) wmove(stdscr, row, column);
    if (shown != cursorShown_) {
        curs_set(shown);
        cursorShown_ = shown;
    }
}

}  // namespace host
