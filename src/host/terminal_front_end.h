// The simulated PC's screen and keyboard in a terminal (ncursesw): text
// memory mirrored with its colours and cursor, terminal keys typed into the
// BIOS keyboard buffer.  It redraws from the clock's wall refresh (at most
// about 30 times a second of a real-time run; a virtual-time run checks the
// wall clock every few ms of machine time instead) and whenever the program
// waits for a key; while it waits, a real-time clock follows the wall clock.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "host/command_watch.h"
#include "host/status_line.h"
#include "sim/pc/machine.h"

namespace host {

class TerminalFrontEnd {
public:
    TerminalFrontEnd() = default;
    ~TerminalFrontEnd() { Stop(); }
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    enum class StartResult { Started, TooSmall, Failed };
    // Takes over the terminal.  TooSmall and Failed leave it as it was, with
    // a one-line reason in `message`.
    StartResult Start(std::string* message);
    // Puts the terminal back as it was (idempotent).
    void Stop();

    // Hooks the machine's key wait and the clock's wall refresh.
    void Attach(sim::Machine& machine, const CommandWatch& commands);

private:
    void Refresh();
    void ScheduleVirtualRefresh();
    bool WaitForKey();
    // Moves every key the terminal holds into the BIOS buffer.
    void TakeTypedKeys();
    // One look at the terminal, waiting up to `timeoutMs`: a key for the
    // program, something else (a resize, a key the PC has not), or nothing.
    enum class Input { Nothing, Key, Other };
    Input ReadInput(int timeoutMs);
    void Draw();
    void DrawPcScreen();
    void DrawCell(int column, int row, uint8_t character, uint8_t attribute);
    void DrawTooSmallNotice();
    void DrawStatusLine();
    void PlaceCursor();
    short PairOf(int foreground, int background);

    sim::Machine* machine_ = nullptr;
    const CommandWatch* ports_ = nullptr;
    RateMeter rate_;
    // The locale is UTF-8: the PC's characters as Unicode; otherwise the
    // terminal's line-drawing set and ASCII.
    bool utf8_ = true;
    bool started_ = false;
    int colours_ = 0;
    std::map<int, short> pairs_;  // foreground * 256 + background -> pair number
    int cursorShown_ = -1;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace host
