// talq-probe MACHINE-FILE: the port probe on the simulated PC that the
// machine file describes; its lines on standard output.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "probe/port_probe.h"
#include "sim/load/machine_file.h"
#include "sim/pc/machine.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: talq-probe MACHINE-FILE\n");
        return 2;
    }
    sim::MachineConfig config;
    std::string error;
    if (!sim::LoadMachineFile(argv[1], &config, &error)) {
        std::fprintf(stderr, "talq-probe: %s\n", error.c_str());
        return 2;
    }
    sim::Machine machine(config);
    platform::Install(&machine);
    probe::RunPortProbe();
    platform::Install(nullptr);
    const std::string& lines = machine.StandardOutputText();
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return 0;
}
