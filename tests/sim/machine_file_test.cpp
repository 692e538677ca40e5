// The machine file loader: a good file, the demo, and one clear line for
// each kind of mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/core/clock.h"
#include "sim/load/demo_machine.h"
#include "sim/load/machine_file.h"

namespace {

// Gives JSON text or a file on disk to the machine file loader and compares the configuration, or
// the error message, with what is expected. Load folds the parser's success flag and message into
// one string, empty on success, so good and bad input are both checked by one comparison. It
// passes the fixed name m.json, which therefore starts the expected messages. The tests of paths
// and file creation go through LoadMachineFile instead, with a machine file written to a temporary
// folder that they remove at the end.
std::string Load(const std::string& text, sim::MachineConfig* config) {
    std::string error;
    if (!sim::ParseMachineText(text, "m.json", config, &error)) return error;
    return "";
}

TEST(MachineFileTest, ReadsEveryField) {
    // The faults array mixes names and rule objects on purpose: two strings come first, then five
    // objects. The loader sorts them into two lists, so the object at faults[2] is found at
    // faultRules[0] below.
    const char* text = R"({
      "realTime": true, "startTime": "2027-02-28 23:59:50", "windows": true, "videoMode": 7,
      "dosVersion": "6.20", "memoryBytes": 300000,
      "drives": [{
        "position": 3, "model": "ZORVALE KRS6857EW", "serial": "S1", "firmware": "F1",
        "sectors": 268435455, "variantByte": 48, "badSectors": [5, 7],
        "smart": {"supported": false, "thresholdExceeded": true,
                  "attributes": [[1, 11, 100, 90]], "thresholds": [[1, 50]]},
        "image": "d3.img", "faults": ["seek-idnf", "drq-kept",
                   {"do": "abort", "commands": [100, {"opcode": 194, "features": 160}], "lbas": [10, 20],
                    "nth": 2, "error": 4, "sense": [11, 0, 0], "busyMs": 5},
                   {"do": "change-byte", "byte": -1, "mask": 1},
                   {"do": "abort", "from": 3},
                   {"do": "replace-data", "commands": [236], "data": [1, 2, 255]},
                   {"do": "set-registers", "registers": {"sectorCount": 5, "lbaMid": 244, "device": 160},
                    "error": 16}],
        "faultLbas": {"seek-idnf": 99},
        "mediaRate": [80, 40], "family": 3155, "guard": [1, 2, 3, 4, 5], "compactLocation": [1, 254],
        "errorLists": {"list31": [[4, 3, 128]], "list32": []}, "logArea": "d3.log"
      }]})";
    sim::MachineConfig config;
    ASSERT_EQ(Load(text, &config), "");
    EXPECT_TRUE(config.realTime);
    // Set because the field stands in the text, whatever its value; the next test shows why the
    // value alone is not enough.
    EXPECT_TRUE(config.realTimeGiven);
    EXPECT_EQ(config.startTime, "2027-02-28 23:59:50");
    EXPECT_TRUE(config.startTimeGiven);
    EXPECT_TRUE(config.windows);
    EXPECT_EQ(config.videoMode, 7);
    // The part after the dot is read as the number 20. A single digit, as in "6.2", is refused in
    // the table of mistakes further down.
    EXPECT_EQ(config.dosMajor, 6);
    EXPECT_EQ(config.dosMinor, 20);
    EXPECT_EQ(config.memoryBytes, 300000u);
    // Must stop the test when it fails, since the reference below needs a first drive.
    ASSERT_EQ(config.drives.size(), 1u);
    const sim::DriveConfig& d = config.drives[0];
    EXPECT_EQ(d.position, 3);
    EXPECT_EQ(d.model, "ZORVALE KRS6857EW");
    // This is 2^28 - 1, the largest count the loader accepts; one more is the first entry in the
    // table of mistakes.
    EXPECT_EQ(d.sectors, 268435455u);
    EXPECT_EQ(d.variantByte, 48);
    EXPECT_EQ(d.badSectors, (std::vector<uint32_t>{5, 7}));
    EXPECT_FALSE(d.smart.supported);
    EXPECT_TRUE(d.smart.thresholdExceeded);
    // The four numbers of a row fill the attribute in the order written, so a swap of two fields
    // in SmartAttribute would show here.
    EXPECT_EQ(d.smart.attributes, (std::vector<sim::SmartAttribute>{{1, 11, 100, 90}}));
    EXPECT_EQ(d.smart.thresholds, (std::vector<sim::SmartThreshold>{{1, 50}}));
    // Parsing text leaves a relative name as it is. Only LoadMachineFile knows a folder to put
    // before it, as DriveFilesAreNamedFromTheMachineFilesFolder checks.
    EXPECT_EQ(d.image, "d3.img");
    EXPECT_EQ(d.faults, (std::vector<std::string>{"seek-idnf", "drq-kept"}));
    // at() throws when the name has no entry, so a dropped override fails the test instead of
    // reading as sector 0.
    EXPECT_EQ(d.faultLbas.at("seek-idnf"), 99u);
    ASSERT_EQ(d.faultRules.size(), 5u);
    // The expected rule starts from a default FaultRule and sets just what the text gives.
    // Comparing whole rules also catches a field the loader filled without being told to. No
    // effect is set here, so the default effect has to be the one that "abort" selects.
    sim::FaultRule abort;
    // A plain number leaves the features open, while the object form ties opcode 194 to features
    // 160. Both forms may stand in one list.
    abort.commands = {{100, {}}, {194, 160}};
    abort.hasRange = true;
    abort.firstLba = 10;
    abort.lastLba = 20;
    abort.nth = 2;
    abort.error = 4;
    abort.sense = sim::Sense{11, 0, 0};
    // Giving busyMs is what turns the time into a fixed one, and the value is stored in
    // nanoseconds: 5 ms become 5,000,000.
    abort.time = sim::AbortTime::Fixed;
    abort.busyNs = 5 * sim::kNsPerMs;
    EXPECT_TRUE(d.faultRules[0] == abort);
    sim::FaultRule change;
    change.effect = sim::FaultEffect::ChangeByte;
    // A negative byte is valid here and kept as written, unlike the block of an end-phase rule,
    // where -1 is refused.
    change.byte = -1;
    change.mask = 1;
    EXPECT_TRUE(d.faultRules[1] == change);
    // "from" has no field of its own: 3 goes into nth, and onward marks that it means the third
    // match and those after it. Sharing the field is why a rule with both nth and from is refused.
    EXPECT_EQ(d.faultRules[2].nth, 3u);
    EXPECT_TRUE(d.faultRules[2].onward);
    sim::FaultRule replace;
    replace.commands = {{236, {}}};
    replace.effect = sim::FaultEffect::ReplaceData;
    replace.data = {1, 2, 255};
    EXPECT_TRUE(d.faultRules[3] == replace);
    sim::FaultRule registers;
    registers.effect = sim::FaultEffect::SetRegisters;
    // Three registers are named and the others stay at their defaults, so the comparison fails if
    // the loader fills in one that was left out. The error belongs to the rule itself, not to its
    // registers.
    registers.registers.sectorCount = 5;
    registers.registers.lbaMid = 244;
    registers.registers.device = 160;
    registers.error = 16;
    EXPECT_TRUE(d.faultRules[4] == registers);
    // The pair is written outer first, then inner; reversed, the drive would speed up towards its
    // last sector.
    EXPECT_EQ(d.outerRateMBps, 80.0);
    EXPECT_EQ(d.innerRateMBps, 40.0);
    EXPECT_EQ(d.family, 3155);
    EXPECT_EQ(d.guard, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(d.compactLocation, (std::vector<uint8_t>{1, 254}));
    EXPECT_EQ(d.errorLists.list31, (std::vector<sim::Sense>{{4, 3, 128}}));
    // An empty list is accepted and stays empty; it is not taken as a mistake or replaced by
    // entries of the loader's own.
    EXPECT_TRUE(d.errorLists.list32.empty());
    EXPECT_EQ(d.logArea, "d3.log");
    // An empty device name marks a simulated drive, so it must stay empty when the entry does not
    // name one.
    EXPECT_EQ(d.device, "");
}

// Leaving the field out and writing false both give realTime == false. Code that wants to pick its
// own default when the user said nothing can tell the two apart by realTimeGiven alone.
TEST(MachineFileTest, RealTimeLeftOutIsToldApartFromFalse) {
    for (const auto& [text, given] : {std::pair{R"({})", false}, std::pair{R"({"realTime": false})", true}}) {
        sim::MachineConfig config;
        ASSERT_EQ(Load(text, &config), "") << text;
        EXPECT_FALSE(config.realTime) << text;
        EXPECT_EQ(config.realTimeGiven, given) << text;
    }
}

// A named behaviour fills the whole set, and single fields of the same entry replace parts of it.
// Without a name the single choices lie over the defaults instead, as on the second drive.
TEST(MachineFileTest, BehaviourSetThenSingleChoicesOverIt) {
    sim::MachineConfig config;
    ASSERT_EQ(Load(R"({"emptyChannel": "00h", "drives": [
        {"position": 0, "sectors": 10, "behaviour": "qemu", "bufferCommands": true},
        {"position": 1, "sectors": 10, "errorStatus": "41h", "beyondCapacity": "abort",
         "overTheEnd": "partial", "resetSelectsDevice0": false, "senseAfterRead": "cleared",
         "readVerify": "no-media", "dataWithoutDrq": "0000h", "vendorCommands": false,
         "signatureDevice": "A0h", "resetTime": 0, "emptyPosition": "own",
         "addressAtDrq": "past-block"}]})", &config), "");
    // The "h" texts are read as hexadecimal: "00h" gives 0x00 here, and "41h" gives 0x41 below,
    // not decimal 41.
    EXPECT_EQ(config.emptyChannel, 0x00);
    // The expected value is built from the same named set the loader uses and then changed in one
    // field, so the test need not repeat the contents of "qemu" and stays right when they change.
    sim::DriveBehaviour qemu;
    ASSERT_TRUE(sim::BehaviourFromName("qemu", &qemu));
    qemu.bufferCommands = true;
    EXPECT_TRUE(config.drives[0].behaviour == qemu);
    const sim::DriveBehaviour& b = config.drives[1].behaviour;
    EXPECT_EQ(b.errorStatus, 0x41);
    EXPECT_EQ(b.beyondCapacity, sim::BeyondCapacity::Abort);
    EXPECT_EQ(b.overTheEnd, sim::OverTheEnd::Partial);
    EXPECT_FALSE(b.resetSelectsDevice0);
    // Some choices are stored as a flag for the opposite word: "cleared" gives false for
    // senseKeptAfterRead, and "no-media" gives false for readVerifyReadsMedia. Take care with the
    // sense when adding a value.
    EXPECT_FALSE(b.senseKeptAfterRead);
    EXPECT_FALSE(b.readVerifyReadsMedia);
    EXPECT_EQ(b.dataWithoutDrq, 0x0000);
    // The second drive does not mention bufferCommands, so this true is the default and shows that
    // the choices around it leave it alone.
    EXPECT_TRUE(b.bufferCommands);
    EXPECT_FALSE(b.vendorCommands);
    EXPECT_EQ(b.signatureDevice, 0xA0);
    // Zero is a valid reset time and must be stored, not taken for a field left out.
    EXPECT_EQ(b.resetMs, 0u);
    EXPECT_EQ(b.emptyPosition, sim::EmptyPosition::Own);
    EXPECT_TRUE(b.addressPastBlock);
    sim::MachineConfig defaults;
    ASSERT_EQ(Load(R"({"drives": [{"position": 0, "sectors": 10}]})", &defaults), "");
    // An entry that says nothing about behaviour has to equal a default DriveBehaviour, so the
    // defaults live in that type and the loader adds none of its own.
    EXPECT_TRUE(defaults.drives[0].behaviour == sim::DriveBehaviour{});
    EXPECT_EQ(defaults.emptyChannel, 0xFF);
}

// A device entry needs no sector count, which a simulated drive may not leave out. The drives also
// keep the order of the file, not of their positions: position 2 is at index 0 here.
TEST(MachineFileTest, ADriveEntryMayNameARealDevice) {
    sim::MachineConfig config;
    ASSERT_EQ(Load(R"({"drives": [{"position": 2, "device": "/dev/sg2"},
                                  {"position": 0, "sectors": 100}]})", &config), "");
    ASSERT_EQ(config.drives.size(), 2u);
    EXPECT_EQ(config.drives[0].position, 2);
    EXPECT_EQ(config.drives[0].device, "/dev/sg2");
    EXPECT_EQ(config.drives[1].device, "");
}

// The error is the complete message, not a part of it, so a change to the loader's wording has to
// be made here too.
struct BadCase {
    const char* text;
    const char* error;
};

TEST(MachineFileTest, EachMistakeGivesOneLineNamingTheField) {
    // A message is the file name, the path of the field with its array indexes, and the reason.
    // Some limits follow from the drive's own sector count: with 10 sectors the last LBA is 9, so
    // badSectors [10] and lbas [5, 10] are refused at the exact element. A clash is reported on
    // the later entry, as for two drives at position 1, where drives[1] is blamed and drives[0]
    // named. The lists of allowed words are compared in full and in order, so a new fault name or
    // "do" value must be added here.
    const BadCase cases[] = {
        {R"({"drives": [{"position": 0, "sectors": 268435456}]})",
         "m.json: drives[0].sectors: must be a number from 1 to 268435455"},
        {R"({"drives": [{"position": 0, "sectors": 0}]})",
         "m.json: drives[0].sectors: must be a number from 1 to 268435455"},
        {R"({"drives": [{"position": 0, "sectors": "many"}]})",
         "m.json: drives[0].sectors: must be a number from 1 to 268435455"},
        {R"({"drives": [{"position": 0, "sectors": 12.5}]})",
         "m.json: drives[0].sectors: must be a number from 1 to 268435455"},
        {R"({"drives": [{"position": 0}]})", "m.json: drives[0].sectors: is missing"},
        {R"({"drives": [{"position": 4, "sectors": 10}]})",
         "m.json: drives[0].position: must be a number from 0 to 3"},
        {R"({"drives": [{"position": 1, "sectors": 10}, {"position": 1, "sectors": 10}]})",
         "m.json: drives[1].position: position 1 is already taken by drives[0]"},
        {R"({"drives": [{"position": 0, "sectros": 10}]})",
         "m.json: drives[0].sectros: unknown field"},
        {R"({"realtime": true})", "m.json: realtime: unknown field"},
        {R"({"startTime": "2026-02-30 10:00:00"})",
         "m.json: startTime: must be a date and time \"YYYY-MM-DD HH:MM:SS\" from 1980 to 2099"},
        {R"({"dosVersion": "6.2"})", "m.json: dosVersion: must be a version such as \"6.20\""},
        {R"({"videoMode": 256})", "m.json: videoMode: must be a number from 0 to 255"},
        {R"({"windows": 1})", "m.json: windows: must be true or false"},
        {R"({"drives": {}})", "m.json: drives: must be an array of at most 4 drives"},
        {R"({"drives": [{"position": 0, "sectors": 10, "model": "ZORVALE 0123456789012345678901234567890123"}]})",
         "m.json: drives[0].model: must be at most 40 characters long"},
        {R"({"drives": [{"position": 0, "sectors": 10, "badSectors": [10]}]})",
         "m.json: drives[0].badSectors[0]: must be a number from 0 to 9"},
        {R"({"drives": [{"position": 0, "sectors": 10, "smart": {"attributes": [[1, 2, 3]]}}]})",
         "m.json: drives[0].smart.attributes[0]: must be an array of 4 numbers"},
        {R"({"drives": [{"position": 0, "sectors": 10, "smart": {"enabled": true}}]})",
         "m.json: drives[0].smart.enabled: unknown field"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": ["busy"]}]})",
         "m.json: drives[0].faults[0]: must be a rule or one of busy-forever, never-ready, "
         "device-fault, "
         "identify-aborted, buffer-corrupt, seek-aborted, seek-idnf, drq-kept, drq-dropped, "
         "err-mid-phase, guard-refused, sense-aborted, error-list-aborted, log-write-refused, "
         "log-readback-corrupt, hardware-error, command-timeout"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "explode"}]}]})",
         "m.json: drives[0].faults[0].do: must be one of status, abort, end-phase, fail-block, "
         "keep-drq, "
         "change-byte, replace-data, set-registers"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"commands": [32]}]}]})",
         "m.json: drives[0].faults[0].do: is missing"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "commands": [256]}]}]})",
         "m.json: drives[0].faults[0].commands[0]: must be a number from 0 to 255"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "lbas": [5, 10]}]}]})",
         "m.json: drives[0].faults[0].lbas[1]: must be a number from 0 to 9"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "nth": 1, "from": 2}]}]})",
         "m.json: drives[0].faults[0].from: cannot stand with nth"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "lbas": [5, 2]}]}]})",
         "m.json: drives[0].faults[0].lbas: must be [first, last] with first <= last"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "sense": [3, 17]}]}]})",
         "m.json: drives[0].faults[0].sense: must be an array of 3 numbers"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "keep-drq", "mask": 1}]}]})",
         "m.json: drives[0].faults[0].mask: is not used by this \"do\""},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "change-byte", "byte": 3}]}]})",
         "m.json: drives[0].faults[0].mask: is missing"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "status", "status": 128, "nth": 2}]}]})",
         "m.json: drives[0].faults[0].nth: is not used by this \"do\""},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "status", "status": 0, "commands": [236]}]}]})",
         "m.json: drives[0].faults[0].commands: is not used by this \"do\""},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "end-phase"}]}]})",
         "m.json: drives[0].faults[0].block: is missing"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "end-phase", "block": -1}]}]})",
         "m.json: drives[0].faults[0].block: must be a number from 0 to 255"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "replace-data"}]}]})",
         "m.json: drives[0].faults[0].data: is missing"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "replace-data", "data": []}]}]})",
         "m.json: drives[0].faults[0].data: must be an array of 1 to 133120 bytes"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "replace-data", "data": [1, 256]}]}]})",
         "m.json: drives[0].faults[0].data[1]: must be a number from 0 to 255"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "data": [1]}]}]})",
         "m.json: drives[0].faults[0].data: is not used by this \"do\""},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "set-registers"}]}]})",
         "m.json: drives[0].faults[0].registers: is missing"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "set-registers", "registers": {}}]}]})",
         "m.json: drives[0].faults[0].registers: must name at least one register"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "set-registers", "registers": {"status": 1}}]}]})",
         "m.json: drives[0].faults[0].registers.status: unknown field"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "set-registers", "registers": {"lbaLow": 256}}]}]})",
         "m.json: drives[0].faults[0].registers.lbaLow: must be a number from 0 to 255"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faults": [{"do": "abort", "when": 1}]}]})",
         "m.json: drives[0].faults[0].when: unknown field"},
        {R"({"drives": [{"position": 0, "sectors": 10, "faultLbas": {"seek-idnf": 3}}]})",
         "m.json: drives[0].faultLbas.seek-idnf: names no fault listed in faults"},
        {R"({"drives": [{"position": 0, "sectors": 10, "guard": [1, 2, 3]}]})",
         "m.json: drives[0].guard: must be an array of 5 bytes"},
        {R"({"drives": [{"position": 0, "sectors": 10, "compactLocation": [1, 256]}]})",
         "m.json: drives[0].compactLocation[1]: must be a number from 0 to 255"},
        {R"({"drives": [{"position": 0, "sectors": 10, "behaviour": "modern"}]})",
         "m.json: drives[0].behaviour: must be one of classic, late, qemu"},
        {R"({"drives": [{"position": 0, "sectors": 10, "errorStatus": "50h"}]})",
         "m.json: drives[0].errorStatus: must be one of 51h, 41h"},
        {R"({"emptyChannel": 255})", "m.json: emptyChannel: must be one of FFh, 7Fh, 00h"},
        {R"({"drives": [{"position": 0, "device": "/dev/sg2", "sectors": 10}]})",
         "m.json: drives[0].sectors: a drive that names a device takes only position and device"},
        {R"({"drives": [{"position": 0, "device": ""}]})",
         "m.json: drives[0].device: must be a file name"},
        {R"({"drives": [{"device": "/dev/sg1"}]})", "m.json: drives[0].position: is missing"},
        {R"({"drives": [{"position": 1, "device": "/dev/sg1"}, {"position": 1, "sectors": 9}]})",
         "m.json: drives[1].position: position 1 is already taken by drives[0]"},
        {R"({"drives": [{"position": 0, "sectors": 10, "errorLists": {"list33": []}}]})",
         "m.json: drives[0].errorLists.list33: unknown field"},
        {R"({"drives": [{"position": 0, "sectors": 10, "errorLists": {"list31": [[4, 3, 300]]}}]})",
         "m.json: drives[0].errorLists.list31[0][2]: must be a number from 0 to 255"},
        {R"({"drives": [{"position": 0, "sectors": 10, "mediaRate": [0, 50]}]})",
         "m.json: drives[0].mediaRate: must be [outer, inner] in MB/s, each from 1 to 10000"},
        {R"({"drives": [{"position": 0, "sectors": 10, "image": ""}]})",
         "m.json: drives[0].image: must be a file name"},
        {R"([1, 2])", "m.json: (top level): must be an object"},
    };
    // A new configuration per case keeps a half-read one from touching the next, and EXPECT lets
    // the loop go on, so one run shows every wrong message with its input.
    for (const BadCase& c : cases) {
        sim::MachineConfig config;
        EXPECT_EQ(Load(c.text, &config), c.error) << c.text;
    }
}

TEST(MachineFileTest, SyntaxErrorsAndMissingFilesNameTheFile) {
    sim::MachineConfig config;
    // The array and the object are both left open, so the text ends before the JSON is complete.
    const std::string error = Load("{\"drives\": [", &config);
    // rfind from position 0 can match only at the start, which makes this a prefix check. The
    // words after the prefix are left open, but the next check still holds them to a single line.
    EXPECT_EQ(error.rfind("m.json: not valid JSON: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    std::string missing;
    // A file that cannot be opened is reported under the path as given, followed by the system's
    // text for the error, with no field path because nothing was parsed.
    EXPECT_FALSE(sim::LoadMachineFile("/nonexistent/x.json", &config, &missing));
    EXPECT_EQ(missing, "/nonexistent/x.json: cannot be read: No such file or directory");
}

TEST(MachineFileTest, LoadingCreatesNoImageFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "talq_loader_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path image = dir / "never.img";
    // A run that stopped early may have left the file behind, and the check below would then blame
    // the loader for it. Removing a file that is not there is no error.
    std::filesystem::remove(image);
    const std::filesystem::path file = dir / "m.json";
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the loader opens it. The raw strings are broken off to put the real paths
    // between them.
    std::ofstream(file) << R"({"drives": [{"position": 0, "sectors": 100, "image": ")" << image.string()
                        << R"(", "logArea": ")" << (dir / "never.log").string() << R"("}]})";
    sim::MachineConfig config;
    std::string error;
    ASSERT_TRUE(sim::LoadMachineFile(file.string(), &config, &error)) << error;
    // Loading only records the names. A machine file can therefore be read and checked without
    // leaving drive files behind.
    EXPECT_FALSE(std::filesystem::exists(image));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.log"));
    std::filesystem::remove_all(dir);
}

TEST(MachineFileTest, DriveFilesAreNamedFromTheMachineFilesFolder) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "talq_loader_paths";
    std::filesystem::create_directories(dir);
    // An absolute path must come through unchanged, while the relative "d0.img" gets the machine
    // file's folder in front and so does not depend on the current directory.
    const std::string absolute = (dir / "logs" / "d0.log").string();
    std::filesystem::create_directories(dir / "logs");
    std::ofstream(dir / "m.json") << R"({"drives": [{"position": 0, "sectors": 100, "image": "d0.img",
        "logArea": ")" << absolute << R"("}, {"position": 1, "sectors": 100}]})";
    sim::MachineConfig config;
    std::string error;
    ASSERT_TRUE(sim::LoadMachineFile((dir / "m.json").string(), &config, &error)) << error;
    EXPECT_EQ(config.drives[0].image, (dir / "d0.img").string());
    EXPECT_EQ(config.drives[0].logArea, absolute);
    // The folder may be put only before a name that was given. Joined to an empty one it would
    // yield the folder itself, and a drive without an image would seem to have a file.
    EXPECT_EQ(config.drives[1].image, "") << "no file stays in memory";
    std::filesystem::remove_all(dir);
}

// The demo exists twice, as a file and in code, and this test holds the two together: a change to
// demo.json needs the same change in DemoMachine, and the other way round.
TEST(MachineFileTest, DemoFileMatchesTheBuiltInDemoAndSamplesLoad) {
    sim::MachineConfig config;
    std::string error;
    // TALQ_SOURCE_DIR has to be defined as a string literal, since the path is formed by joining
    // adjacent literals at compile time.
    ASSERT_TRUE(sim::LoadMachineFile(TALQ_SOURCE_DIR "/machines/demo.json", &config, &error)) << error;
    EXPECT_TRUE(config == sim::DemoMachine());
    // The folder is read at run time, so a sample added to it is tested without a change here.
    // EXPECT keeps one bad sample from hiding the ones after it.
    for (const auto& entry : std::filesystem::directory_iterator(TALQ_SOURCE_DIR "/machines")) {
        if (entry.path().extension() != ".json") continue;
        sim::MachineConfig sample;
        EXPECT_TRUE(sim::LoadMachineFile(entry.path().string(), &sample, &error)) << error;
    }
}

}  // namespace
