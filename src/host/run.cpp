#include "host/run.h"

#include <cstdio>

#include "app/entry.h"
#include "sim/machine.h"

namespace host {

int Run(int argc, char** argv) {
    sim::MachineConfig config;
    sim::Machine machine(config);
    platform::Install(&machine);
    int status = 0;
    try {
        status = TalqMain(argc, argv);
    } catch (const sim::MachineExit& exit) {
        status = exit.status;
    } catch (const sim::KeysExhausted&) {
        std::fprintf(stderr, "talq: the program waits for a key and none is left\n");
        status = 3;
    }
    std::fwrite(machine.StandardOutputText().data(), 1, machine.StandardOutputText().size(), stdout);
    return status;
}

}  // namespace host
