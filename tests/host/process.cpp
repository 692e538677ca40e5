/*
 * Runs programs as child processes for the tests and returns their exit status or ending signal
 * with the captured output. Start forks, Exec prepares the child and replaces it with the program,
 * and Collect reads and deletes the two output files once the child has been waited for. RunTalq
 * and RunProgram go through this in one blocking call, while StartedTalq splits it so that a test
 * can signal the child in between. TmuxSession instead runs a command in a detached terminal whose
 * screen can be read back. Small helpers supply temporary paths, file contents and shell quoting.
 */
#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace test {
namespace {

// Cleared in the child before the caller's variables are set, so values from the tester's own
// environment don't reach the run.
constexpr const char* kTalqVariables[] = {"TALQ_MACHINE", "TALQ_KEYS", "TALQ_SCREEN_LOG",
                                          "TALQ_RESULT"};

// Root is held to the files' permissions from here on, in this process and
// whatever it runs (the capability leaves the bounding set, which exec
// keeps).  False when the process may not drop it.
bool HoldToPermissions() {
    // A nonzero effective user id gives true with nothing dropped. Root must lose both
    // capabilities, since either one alone still lets it read files whose modes forbid it.
    return geteuid() != 0 || (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                              prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0);
}

// Runs in the forked child and never returns. Failures leave through _exit, which skips the exit
// handlers and stdio buffers inherited from the test process; the parent sees 126 when the
// permissions could not be made to bind and 127 when execv failed.
[[noreturn]] void Exec(const std::string& binary, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const std::string& outPath,
                       const std::string& errPath, const ProcessLimits& limits) {
    for (const char* name : kTalqVariables) unsetenv(name);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // A negative size means no limit, while 0 forbids any growth of a file. The limit covers the
    // captured stdout and stderr too, as they are regular files. With SIGXFSZ ignored, which exec
    // keeps, a write beyond the limit fails with an error instead of killing the program.
    if (limits.fileSizeBytes >= 0) {
        const rlimit size{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
        setrlimit(RLIMIT_FSIZE, &size);
        signal(SIGXFSZ, SIG_IGN);
    }
    if (limits.permissionsBind && !HoldToPermissions()) _exit(126);
    // The alarm outlives exec, so a program that hangs is ended by SIGALRM unless it handles that
    // signal itself; 0 seconds sets no alarm.
    alarm(limits.wallSeconds);
    if (limits.ignoredSignal != 0) signal(limits.ignoredSignal, SIG_IGN);  // kept across exec
    // Blocking has to come before raise, or the signal could act on the child before the program
    // starts. The mask is kept across exec as well, so delivery waits until the program unblocks
    // the signal.
    if (limits.pendingSignal != 0) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, limits.pendingSignal);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        raise(limits.pendingSignal);  // stays pending across exec
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

}  // namespace

// Tries to create a file in a folder of mode 0555 and reports true only when the shell exits with
// 7, meaning it was refused. A failed mkdir, fork, capability drop or exec gives false.
bool PermissionsCanBind() {
    const std::string folder = TempPath("read_only");
    if (mkdir(folder.c_str(), 0555) != 0) return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The bounding set counts from the next program on: a shell tries.
        if (!HoldToPermissions()) _exit(2);
        const std::string file = folder + "/file";
        // The path arrives as $0, not as part of the script text, so it needs no quoting. If the
        // redirection fails, true does not succeed and the shell exits with 7.
        execl("/bin/sh", "sh", "-c", "true 2>/dev/null >\"$0\" && exit 0 || exit 7", file.c_str(),
              static_cast<char*>(nullptr));
        _exit(2);
    }
    int wstatus = 0;
    const bool binds = child > 0 && waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus) &&
                       WEXITSTATUS(wstatus) == 7;
    // Needed when the write succeeded, because rmdir removes only an empty folder.
    unlink((folder + "/file").c_str());
    rmdir(folder.c_str());
    return binds;
}

// Only makes up a name and creates nothing. The process id separates test processes running side
// by side, and the counter separates calls within one: in process 1234 the first call for stdout
// ends in talq_1234_1_stdout.
std::string TempPath(const std::string& name) {
    static int counter = 0;
    return ::testing::TempDir() + "talq_" + std::to_string(getpid()) + "_" +
           std::to_string(++counter) + "_" + name;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

pid_t Start(const std::string& binary, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& outPath,
            const std::string& errPath, const ProcessLimits& limits) {
    // Flushed before the fork so the child does not inherit a copy of output still waiting in the
    // stdio buffers.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) Exec(binary, args, env, outPath, errPath, limits);
    return child;
}

// A wstatus of -1 marks a child that was not started or not waited for; status and killedBy then
// keep their defaults. The output files are deleted here, so a run can be collected only once.
ProcessResult Collect(int wstatus, const std::string& outPath, const std::string& errPath) {
    ProcessResult result;
    const bool waited = wstatus != -1;
    if (waited && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (waited && WIFSIGNALED(wstatus)) result.killedBy = WTERMSIG(wstatus);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

ProcessResult RunToEnd(const std::string& binary, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const ProcessLimits& limits) {
    const std::string outPath = TempPath("stdout");
    const std::string errPath = TempPath("stderr");
    const pid_t child = Start(binary, args, env, outPath, errPath, limits);
    int wstatus = 0;
    // The check on child comes first because waitpid with -1, the result of a failed fork, would
    // wait for any child of the process.
    if (child <= 0 || waitpid(child, &wstatus, 0) != child) wstatus = -1;
    return Collect(wstatus, outPath, errPath);
}

}  // namespace

ProcessResult RunTalq(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const ProcessLimits& limits) {
    return RunToEnd(TALQ_BINARY, args, env, limits);
}

ProcessResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
    return RunToEnd(binary, args, env, {});
}

StartedTalq::StartedTalq(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const ProcessLimits& limits)
    : outPath_(TempPath("stdout")), errPath_(TempPath("stderr")) {
    child_ = Start(TALQ_BINARY, args, env, outPath_, errPath_, limits);
}

StartedTalq::~StartedTalq() {
    // SIGKILL cannot be caught or ignored, so the Wait that follows does not depend on the
    // program's cooperation.
    if (child_ > 0 && !waited_) {
        kill(child_, SIGKILL);
        Wait();
    }
}

void StartedTalq::Signal(int signal) {
    // Both checks matter: kill with -1 addresses every process the caller may signal, and the id
    // of a child already waited for may belong to another process.
    if (child_ > 0 && !waited_) kill(child_, signal);
}

namespace {

// The caught signals of a running process, from the kernel's SigCgt mask.
bool Catches(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "SigCgt:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size(), field) != 0) continue;
        // Signal n is bit n-1 of the hexadecimal mask: for SIGTERM, 15, a mask of 4000h shifted
        // right by 14 leaves 1.
        const unsigned long long mask = std::stoull(line.substr(field.size()), nullptr, 16);
        return (mask >> (signal - 1) & 1) != 0;
    }
    return false;
}

}  // namespace

// Lets a test hold back a signal until the program has its handler in place, since an earlier one
// would take the default action. Gives false when the child ends or the limit passes first.
bool StartedTalq::WaitUntilCatching(int signal, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!Ended() && std::chrono::steady_clock::now() < end) {
        if (Catches(child_, signal)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool StartedTalq::Ended() {
    if (child_ <= 0 || waited_) return true;
    // WNOHANG returns 0 while the child still runs. Once it has ended, this call reaps it, so the
    // status is kept for Wait, which must not call waitpid again.
    if (waitpid(child_, &wstatus_, WNOHANG) != child_) return false;
    waited_ = true;
    return true;
}

// Blocks unless Ended has already reaped the child, and uses the stored status in that case. The
// captured text comes with the first call only, because Collect deletes the files.
ProcessResult StartedTalq::Wait() {
    if (child_ > 0 && !waited_ && waitpid(child_, &wstatus_, 0) == child_) waited_ = true;
    if (!waited_) wstatus_ = -1;
    waited_ = true;
    return Collect(wstatus_, outPath_, errPath_);
}

// A socket of its own gives each session a separate tmux server, so kill-server in the destructor
// leaves other sessions alone.
TmuxSession::TmuxSession(int columns, int rows, const std::string& command)
    : socket_(TempPath("tmux")) {
    const std::string start = "new-session -d -x " + std::to_string(columns) + " -y " +
                              std::to_string(rows) + " " + ShellQuote(command);
    started_ = std::system(("tmux -S " + ShellQuote(socket_) + " " + start + " 2>/dev/null").c_str()) == 0;
}

TmuxSession::~TmuxSession() {
    if (started_) Tmux("kill-server");
    std::remove(socket_.c_str());
}

// The arguments go to the shell as they are, so callers quote whatever needs it; SendKeys relies
// on this to pass several space-separated keys. Errors are discarded, and a failed command usually
// shows only as empty output.
std::string TmuxSession::Tmux(const std::string& arguments) {
    const std::string command = "tmux -S " + ShellQuote(socket_) + " " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

void TmuxSession::SendKeys(const std::string& keys) { Tmux("send-keys " + keys); }

std::string TmuxSession::Capture() { return Tmux("capture-pane -p"); }

std::string TmuxSession::CaptureWithAttributes() { return Tmux("capture-pane -p -e"); }

void TmuxSession::Resize(int columns, int rows) {
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// The screen is tested before the clock, so even a zero limit gets one look, and on failure the
// caller still holds the last capture for its message.
bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& seen,
                          std::string* screen, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        *screen = Capture();
        if (seen(*screen)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace test
