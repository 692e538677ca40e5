#include "host/machine_source.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace host {
namespace {

// Whether the file names realTime at its top level.  Only asked once the
// loader has accepted the file, so the file is known to be a JSON object.
bool FileGivesRealTime(const std::string& path) {
    std::ifstream in(path);
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    return document.is_object() && document.contains("realTime");
}

}  // namespace

bool ChooseMachine(const char* path, MachineChoice* choice, std::string* error) {
    if (path == nullptr || *path == '\0') {
        choice->config = sim::MachineConfig();
        return true;
    }
    std::ifstream in(path);
    if (!in) {
        *error = std::string(path) + ": cannot open the machine file";
        return false;
    }
    choice->config = sim::MachineConfig();
    choice->realTimeGiven = FileGivesRealTime(path);
    return true;
}

}  // namespace host
