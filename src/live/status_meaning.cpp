#include "live/status_meaning.h"

#include "pc_kernel/talq_exit_meaning.h"

namespace live {
namespace {

struct Meaning {
    int status;
    const char* text;
};

// Statuses the program never returns: talq's own on a Linux machine.
constexpr Meaning kHost[] = {
    {2, "TALQ refused to start: a drive it cannot use safely (see the line above); nothing was sent."},
    {250, "The program waited for a key that could not come."},
    {251, "The screen is smaller than 80 x 25."},
    {252, "The run was stopped: a result file refused a write, or the machine failed."},
};

// 128 + N after signal N, below the silent run's own statuses (98h and up).
constexpr int kFirstSignalStatus = 129;
constexpr int kLastSignalStatus = 0x97;

}  // namespace

std::string StatusMeaning(int status, const std::vector<std::string>& args) {
    for (const Meaning& meaning : kHost) {
        if (meaning.status == status) return meaning.text;
    }
    if (status >= kFirstSignalStatus && status <= kLastSignalStatus) {
        return "Stopped by signal " + std::to_string(status - 128) + ".";
    }
    // The program's statuses mean what the bare-PC build's end screen says.
    std::vector<std::string> argvText = {"talq"};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return pc::TalqExitMeaning(status, static_cast<int>(argvText.size()), argv.data());
}

}  // namespace live
