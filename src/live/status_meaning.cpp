#include "live/status_meaning.h"

namespace live {
namespace {

struct Meaning {
    int status;
    const char* text;
};

// The silent run's statuses: the detail byte of the code on the drive, or
// why nothing was tested.
constexpr Meaning kSilent[] = {
    {0, "PASS: the test passed without a bad block"},
    {1, "FAIL: a test found bad blocks (A101 or B101 on the drive)"},
    {4, "FAIL: a drive command did not finish within its time limit"},
    {5, "FAIL: hardware error reported by the drive"},
    {6, "FAIL: the pre-SMART check failed (SMART reports a threshold exceeded)"},
    {7, "FAIL: the post-SMART check found SMART's threshold exceeded"},
    {8, "FAIL: the buffer write/read test failed"},
    {0x30, "FAIL: the post-SMART check found a fatal entry in the drive's error history"},
    {0x31, "FAIL: the post-SMART check found a pre-failure attribute at its threshold"},
    {0x98, "the outcome could not be written to the drive"},
    {0x99, "FAIL: any other failure, or a cause that could not be classified (nothing written)"},
    {0xF0, "no drive answered at position 0"},
    {0xF1, "the drive at position 0 is not a ZORVALE drive"},
    {0xF2, "the drive at position 0 is a ZORVALE model this version does not support"},
    {0xF3, "the QUICK TEST was aborted with F10 (nothing written)"},
    {0xF4, "the COMPREHENSIVE TEST was aborted with F10 (the QUICK TEST's A000 stays written)"},
    {0xF6, "not enough memory for the transfer buffers or the drive records"},
    {0xF7, "refused before any drive was touched"},
};

constexpr Meaning kOtherRuns[] = {
    {0, "the run ended normally (the outcome is on the screen and on the drive)"},
    {1, "not enough memory for the transfer buffers or the drive records"},
};

// Statuses the program never returns: the host's own, whatever the run.
constexpr Meaning kHost[] = {
    {2, "TALQ refused to start: a drive it cannot use safely (see the line above); nothing was sent"},
    {0xF5, "bad command line (Parameter Error!)"},
    {250, "the program waited for a key that could not come"},
    {251, "the screen is smaller than 80 x 25"},
    {252, "the run was stopped: a result file refused a write, or the machine failed"},
};

template <size_t N>
const char* Find(const Meaning (&table)[N], int status) {
    for (const Meaning& meaning : table) {
        if (meaning.status == status) return meaning.text;
    }
    return nullptr;
}

}  // namespace

std::string StatusMeaning(int status, const std::vector<std::string>& args) {
    bool silent = !args.empty() && args[0] == "S";
    if (const char* text = silent ? Find(kSilent, status) : Find(kOtherRuns, status)) return text;
    if (const char* text = Find(kHost, status)) return text;
    if (status > 128 && status < 128 + 65) return "stopped by signal " + std::to_string(status - 128);
    return "not a status TALQ gives";
}

}  // namespace live
