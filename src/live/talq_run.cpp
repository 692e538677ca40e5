/*
 * Forks a child that takes over the console and becomes the program, while the parent polls for
 * its end and forwards the growing screen log to the serial port. The two meet only in the log
 * file and in the status that waitpid hands back.
 */
#include "live/talq_run.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace live {
namespace {

constexpr const char* kTerminal = "/dev/tty1";
constexpr int kCopyEveryMs = 200;

[[noreturn]] void StartChild(const std::string& program, const std::vector<std::string>& args,
                             const RunFiles& files) {
    // Its own session with the console as its controlling terminal, so that
    // the terminal front end owns the screen and the keyboard.
    setsid();
    int terminal = open(kTerminal, O_RDWR);
    int errors = open(files.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and buffered output inherited from the parent.
    if (terminal < 0 || errors < 0) _exit(127);
    // Needs the setsid above: only a session leader without a terminal can take one.
    ioctl(terminal, TIOCSCTTY, 1);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(errors, 2);
    std::vector<std::string> environment = {
        "TERM=linux", "TERMINFO=/usr/share/terminfo", "HOME=/", "PATH=/bin",
        "TALQ_MACHINE=" + files.machine, "TALQ_RESULT=" + files.result,
        "TALQ_SCREEN_LOG=" + files.screenLog};
    // execve wants null-terminated pointer arrays; the pointers lead into the strings, which must
    // stay unchanged until the call.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText = {program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve failed.
    _exit(127);
}

// Copies what the screen log gained since `*copied` bytes to the serial port.
void CopyNewScreens(const std::string& path, std::streamoff* copied, Console* console) {
    std::ifstream log(path, std::ios::binary);
    // Until the program has made its log there is nothing to copy, and `*copied` stays as it is.
    if (!log) return;
    log.seekg(*copied);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    *copied += static_cast<std::streamoff>(text.size());
    if (!text.empty()) console->WriteSerial(text);
}

}  // namespace

int RunTalq(const std::string& program, const std::vector<std::string>& args, const RunFiles& files,
            Console* console) {
    pid_t child = fork();
    if (child < 0) return 127;
    if (child == 0) StartChild(program, args, files);
    std::streamoff copied = 0;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        CopyNewScreens(files.screenLog, &copied, console);
        usleep(kCopyEveryMs * 1000);
    }
    // Fetches what was written between the last poll and the child's end; without it the final
    // screens could be lost to the serial port.
    CopyNewScreens(files.screenLog, &copied, console);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace live
