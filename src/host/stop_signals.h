// The signals that stop a run: Ctrl-C (INT), Ctrl-\ (QUIT), kill (TERM) and
// a closed terminal (HUP), unless the parent ignored them (nohup).  They are caught for the whole
// run, scripted or in a terminal, and end it the same way: the machine's hooks throw Interrupted,
// the host puts the terminal back, writes the program's lines, says "stopped by signal N" and exits
// with 128 + N.  One caught while the run starts (the machine file read, the drives opened) ends
// it before the program starts, as a refused start with that status.  SIGXFSZ is ignored meanwhile,
// so a file-size limit fails a write (EFBIG) instead of killing the run.
#pragma once

#include "sim/core/clock.h"

namespace host {

struct Interrupted {
    int signal;
};

class StopSignals {
public:
    StopSignals();  // catches them
    ~StopSignals();  // as they were
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first stop signal caught, 0 while none has been.
    static int Caught();
    // Throws Interrupted once a stop signal has been caught.
    static void ThrowIfCaught();
};

// Looks for a caught signal every few ms of machine time, whatever the
// program is doing.
void CheckForStopSignals(sim::Clock& clock);

}  // namespace host
