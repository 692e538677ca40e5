#include "host/machine_source.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sim/demo_machine.h"
#include "sim/machine_file.h"

namespace host {
namespace {

// Whether the description names realTime at its top level.  Only asked
// once the loader has accepted the text, so it is a JSON object.
bool GivesRealTime(const std::string& text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    return document.is_object() && document.contains("realTime");
}

}  // namespace

bool ChooseMachine(const char* path, MachineChoice* choice, std::string* error) {
    if (path == nullptr || *path == '\0') {
        choice->config = sim::DemoMachine();
        choice->realTimeGiven = false;
        return true;
    }
    // Read once, so the loader and the realTime question see the same text.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string(path) + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!sim::ParseMachineText(text.str(), path, &choice->config, error)) return false;
    choice->realTimeGiven = GivesRealTime(text.str());
    return true;
}

}  // namespace host
