// The one line that follows an unattended run without a screen, written to
// standard error when that is a terminal (as badblocks -s does): the drive
// position, the test and its running step, how far the step's scan is and
// the time it still needs.  Read from the screen the program draws (the
// blinking step, the painted cells of the progress bar) and from the last
// command on the channel, as a person watching would read them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/command_watch.h"
#include "sim/pc/machine.h"

namespace host {

struct TestProgress {
    bool testing = false;        // a test screen with a running step is shown
    bool comprehensive = false;  // the COMPREHENSIVE TEST, else the QUICK TEST
    int step = 0;                // 1..6 QUICK, 7..8 COMPREHENSIVE
    std::string stepText;        // as the checklist says it
    int percent = -1;            // of the step's part of the bar; -1: a step without one
};

// What the test screen in text memory shows.
TestProgress ReadTestScreen(const uint8_t* textMemory);

// "drive 0  QUICK TEST  step 3/6 Media Scan ...  40%  0:00:12 left";
// `secondsLeft` < 0 leaves the time out.
std::string ProgressText(int position, const TestProgress& progress, int64_t secondsLeft);

class ProgressLine {
public:
    explicit ProgressLine(std::FILE* out) : out_(out) {}
    // Looks at the machine every few ms of machine time from now on; the
    // drive is the one `commands` saw the last command go to.
    void Attach(sim::Machine& machine, const CommandWatch& commands);
    // Writes the last state and ends the line.
    void Finish();

private:
    void Schedule();
    void Look(bool force);

    std::FILE* out_;
    sim::Machine* machine_ = nullptr;
    const CommandWatch* commands_ = nullptr;
    std::string shown_;
    int position_ = 0;
    // The step being followed and when (machine time) it was first seen.
    int step_ = 0;
    bool comprehensive_ = false;
    uint64_t stepStartNs_ = 0;
    int64_t lastWallMs_ = -1;
};

}  // namespace host
