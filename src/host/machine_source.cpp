/*
 * Fills a MachineChoice from the built-in demo or from a machine file, leaving its options for the
 * caller to set.
 */
#include "host/machine_source.h"

#include "sim/load/demo_machine.h"
#include "sim/load/machine_file.h"

namespace host {

bool ChooseMachine(const char* path, MachineChoice* choice, std::string* error) {
    if (path == nullptr || *path == '\0') {
        choice->config = sim::DemoMachine();
        choice->name = "the demo machine";
        return true;
    }
    choice->name = path;
    return sim::LoadMachineFile(path, &choice->config, error);
}

}  // namespace host
