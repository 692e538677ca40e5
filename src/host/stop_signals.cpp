#include "host/stop_signals.h"

#include <csignal>

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
constexpr uint64_t kCheckStepNs = 10 * sim::kNsPerMs;

volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction previousActions[kStopSignalCount];
struct sigaction previousFileSizeAction;
sigset_t previousMask;

extern "C" void NoteSignal(int signal) {
    if (caughtSignal == 0) caughtSignal = signal;
}

}  // namespace

StopSignals::StopSignals() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes of files go on; the terminal's key wait wakes up.
    action.sa_flags = SA_RESTART;
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (int i = 0; i < kStopSignalCount; ++i) {
        sigaction(kStopSignals[i], nullptr, &previousActions[i]);
        // A signal the parent ignored stays ignored: under nohup a closed
        // terminal's HUP must not stop a test.
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        sigaction(kStopSignals[i], &action, nullptr);
        sigaddset(&stopSet, kStopSignals[i]);
    }
    // A parent may have left them blocked (the mask is inherited across
    // exec); blocked, they would stay pending and never stop the run.  One
    // sent before the run began is caught here.
    sigprocmask(SIG_UNBLOCK, &stopSet, &previousMask);
    // A file-size limit (ulimit -f) would kill the run at the write past it;
    // ignored, the write fails with EFBIG, as on a full disk, and the run
    // says which file refused it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previousFileSizeAction);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < kStopSignalCount; ++i)
        sigaction(kStopSignals[i], &previousActions[i], nullptr);
    sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

int StopSignals::Caught() { return caughtSignal; }

void StopSignals::ThrowIfCaught() {
    if (caughtSignal != 0) throw Interrupted{caughtSignal};
}

void CheckForStopSignals(sim::Clock& clock) {
    clock.Repeat(kCheckStepNs, &StopSignals::ThrowIfCaught);
}

}  // namespace host
