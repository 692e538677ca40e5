// The interactive flow in the real program, run from a script: every way
// out of the flow ends with its own exit status, including the ways that
// leave the transfer buffers allocated.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Finished {
    int status;
    std::string out;
};

// Runs talq with scripted keys on a machine file, standard output captured.
Finished RunTalq(const std::string& machine, const std::string& keys) {
    const std::string dir = ::testing::TempDir();
    const std::string machineFile = dir + "flow_binary_machine.json";
    const std::string outFile = dir + "flow_binary_out.txt";
    std::ofstream(machineFile) << machine;
    const std::string command = "TALQ_MACHINE='" + machineFile + "' TALQ_KEYS='" + keys + "' '" +
                                TALQ_BINARY + "' </dev/null >'" + outFile + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream in(outFile);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

const char kOneDrive[] = R"({"drives": [{"position": 0, "model": "TORVIK TD120A",
                              "serial": "TV120-000042", "sectors": 234441648}]})";
const char kShortOfMemory[] = R"({"memoryBytes": 98304,
                                  "drives": [{"position": 0, "model": "TORVIK TD120A",
                                              "serial": "TV120-000042", "sectors": 234441648}]})";

TEST(FlowBinary, EveryWayOutHasItsStatus) {
    struct Case {
        const char* name;
        const char* machine;
        const char* keys;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"quit from the list", kOneDrive, "Space Enter Esc Enter", 0,
         "Thank you for using TALQ.\nPlease remove DOS diskette from the PC and turn the power off.\n"},
        {"no drive", R"({"drives": []})", "Space Enter x", 0,
         "Thank you for using TALQ.\nPlease remove DOS diskette from the PC and turn the power off.\n"},
        // The script runs out while the buffers are held.
        {"keys run out at the list", kOneDrive, "Space Enter", 250, ""},
        // The buffers were had, the records were not.
        {"out of memory", kShortOfMemory, "Space Enter", 1, "Insufficient Memory for TALQ program.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = RunTalq(c.machine, c.keys);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
    }
}

}  // namespace
