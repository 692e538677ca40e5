// Runs the built talq as a separate process, as a shell would: for the
// tests of the real binary (scripted runs) and of the terminal (tmux).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    int killedBy = 0;  // the signal that ended it without an exit
    std::string out;
    std::string err;
};

// Limits the child runs under.  A file-size limit makes writes past it fail
// (EFBIG), as on a full disk; the child ignores SIGXFSZ so it sees the error.
// Past its wall-clock limit the child is ended by SIGALRM, so a run that
// hangs fails its test instead of blocking the suite.
struct ProcessLimits {
    long long fileSizeBytes = -1;  // -1: none
    unsigned wallSeconds = 120;
    // A signal made pending in the child before talq starts (blocked there,
    // so it waits until the program catches it): a signal that has surely
    // arrived before the run began, however fast the run is.
    int pendingSignal = 0;
    // A signal the parent ignores (as nohup ignores HUP); 0: none.
    int ignoredSignal = 0;
    // The files' permissions bind the child even when the tests run as root
    // (CAP_DAC_OVERRIDE leaves its capability bounding set), so a read-only
    // folder or file refuses it as it would refuse a user.
    bool permissionsBind = false;
};

// Whether `permissionsBind` can hold here: a child held to them cannot make
// a file in a folder of mode 0555.  False where the capability cannot be
// dropped (a container without CAP_SETPCAP).
bool PermissionsCanBind();

// Runs TALQ_BINARY with `args`, stdin from /dev/null, the TALQ_* variables
// cleared and then `env` set.
ProcessResult RunTalq(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env,
                      const ProcessLimits& limits = {});

// talq started as RunTalq starts it, left running so the test can signal it.
class StartedTalq {
public:
    StartedTalq(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const ProcessLimits& limits = {});
    ~StartedTalq();
    StartedTalq(const StartedTalq&) = delete;
    StartedTalq& operator=(const StartedTalq&) = delete;

    void Signal(int signal);
    // Waits until the program has a handler of its own for `signal` (false
    // when it ended or `limit` passed first).
    bool WaitUntilCatching(int signal, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Whether it has ended (without waiting for it).
    bool Ended();
    ProcessResult Wait();

private:
    std::string outPath_;
    std::string errPath_;
    int child_ = -1;
    bool waited_ = false;
    int wstatus_ = 0;
};
// The same for any program of the build (talq-record).
ProcessResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

// A path in the test temp folder that no other test process uses (test
// programs of several build trees may run at once).
std::string TempPath(const std::string& name);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// A detached tmux server of its own (its own socket file), killed at the end.
class TmuxSession {
public:
    TmuxSession(int columns, int rows, const std::string& command);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool Started() const { return started_; }
    void SendKeys(const std::string& keys);
    std::string Capture();
    // The pane with its attributes as escape sequences (SGR).
    std::string CaptureWithAttributes();
    void Resize(int columns, int rows);
    // Captures until `seen` holds or `limit` passes; the last capture is
    // left in `screen`.
    bool WaitFor(const std::function<bool(const std::string&)>& seen, std::string* screen,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    std::string Tmux(const std::string& arguments);
    std::string socket_;
    bool started_ = false;
};

// Single-quoted for sh.
std::string ShellQuote(const std::string& text);

}  // namespace test
