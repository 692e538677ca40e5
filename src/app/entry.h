// The program's entry routine: command line, environment checks, one flow,
// closing lines.  Returns the exit status.
#pragma once

#include <cstdint>

class CTalq;

// The program's entry routine on the one static application object.
int TalqMain(int argc, char** argv);
// The same routine on a given application object.
int TalqMain(CTalq& app, int argc, char** argv);

// Environment checks and the video mode, as the entry routine uses them.
uint8_t CheckWindows();             // non-zero: Windows is running
// Ends the program with `refusedStatus` unless the mode is 2, 3 or 7.
uint8_t CheckVideoMode(int refusedStatus);
void SetVideoMode(uint8_t mode);    // sets modes 2, 3 and 7 only
