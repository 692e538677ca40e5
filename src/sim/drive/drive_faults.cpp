#include "sim/drive/drive_faults.h"

namespace sim {
namespace {

constexpr const char* kNames[] = {
    "busy-forever",      "never-ready",        "device-fault",      "identify-aborted",
    "buffer-corrupt",    "seek-aborted",       "seek-idnf",         "drq-kept",
    "drq-dropped",       "err-mid-phase",      "guard-refused",     "sense-aborted",
    "error-list-aborted", "log-write-refused", "log-readback-corrupt", "hardware-error",
    "command-timeout",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Fault::Count));

}  // namespace

const char* FaultName(Fault fault) { return kNames[static_cast<size_t>(fault)]; }

bool FaultFromName(const std::string& name, Fault* fault) {
    for (size_t i = 0; i < static_cast<size_t>(Fault::Count); ++i) {
        if (name == kNames[i]) {
            *fault = static_cast<Fault>(i);
            return true;
        }
    }
    return false;
}

std::string FaultNameList() {
    std::string list;
    for (const char* name : kNames) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

}  // namespace sim
