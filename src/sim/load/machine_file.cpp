/*
 * Builds a MachineConfig from the JSON text of a machine file. LoadMachineFile reads the file and
 * calls ParseMachineText, which parses the text, fills the configuration through ReadTop and
 * ReadDrive, and resolves relative file names; only then are the drives' files checked. One Reader
 * passes through all the Read functions and holds the first problem, so they return nothing and
 * test Failed() where a step depends on an earlier one. Both public functions fill a local
 * configuration and move it to the caller at the end, so a failure leaves the caller's untouched.
 */
#include "sim/load/machine_file.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "sim/core/clock.h"
#include "sim/core/file_checks.h"
#include "sim/load/drive_files.h"
#include "sim/load/fault_rule_reader.h"
#include "sim/load/field_reader.h"
#include "sim/load/json_text.h"

namespace sim {
namespace {

using nlohmann::json;

// Far more than any machine description needs, and a bound on what is read
// from a file that never ends.
constexpr size_t kMaxMachineFileBytes = 1 << 20;
// The largest 28-bit number. It also fits the uint32_t that holds the sector count.
constexpr int64_t kMaxSectors = 0x0FFFFFFF;
// One byte short of 4 GiB, held as int64_t because Reader::Integer takes its limits in that type.
constexpr int64_t kMaxMemoryBytes = 0xFFFFFFFF;
// This and the next two are the lengths of the model, serial and firmware strings in ATA IDENTIFY
// DEVICE data.
constexpr size_t kModelChars = 40;
constexpr size_t kSerialChars = 20;
constexpr size_t kFirmwareChars = 8;
// A SMART data structure has room for 30 attributes, and the threshold table for as many.
constexpr size_t kSmartEntries = 30;


// Fields left out keep the defaults of SmartConfig. The attributes and the thresholds are not
// compared with each other, so either table may name an entry the other lacks.
void ReadSmart(Reader& r, const json& object, const std::string& where, SmartConfig* smart) {
    if (!r.OnlyKnown(object, where, {"supported", "thresholdExceeded", "attributes", "thresholds"})) return;
    if (object.contains("supported")) r.Boolean(object["supported"], where + ".supported", &smart->supported);
    if (object.contains("thresholdExceeded")) {
        r.Boolean(object["thresholdExceeded"], where + ".thresholdExceeded", &smart->thresholdExceeded);
    }
    // Shared by both tables below, since Rows empties it before each fill.
    Rows rows;
    if (object.contains("attributes") &&
        r.Rows(object["attributes"], where + ".attributes", kSmartEntries,
               {{1, 255}, {0, 0xFFFF}, {0, 255}, {0, 255}}, &rows)) {
        // The column limits given to Rows match the types cast to here, so no cast loses a value:
        // [5, 51, 200, 200] arrives unchanged.
        for (const auto& row : rows) {
            smart->attributes.push_back({static_cast<uint8_t>(row[0]), static_cast<uint16_t>(row[1]),
                                         static_cast<uint8_t>(row[2]), static_cast<uint8_t>(row[3])});
        }
    }
    if (object.contains("thresholds") &&
        r.Rows(object["thresholds"], where + ".thresholds", kSmartEntries, {{1, 255}, {0, 255}}, &rows)) {
        for (const auto& row : rows) {
            smart->thresholds.push_back({static_cast<uint8_t>(row[0]), static_cast<uint8_t>(row[1])});
        }
    }
}

// The whole list is checked before the first entry is added, so one bad row leaves `out` as it
// was.
void ReadSenseList(Reader& r, const json& value, const std::string& field, std::vector<Sense>* out) {
    Rows rows;
    if (!r.Rows(value, field, 255, kByte3, &rows)) return;
    for (const auto& row : rows) {
        out->push_back({static_cast<uint8_t>(row[0]), static_cast<uint8_t>(row[1]),
                        static_cast<uint8_t>(row[2])});
    }
}

// Every field is optional, and an absent one leaves the default in `out`. Whether `family` names a
// known family is not checked here, only that it fits 16 bits.
void ReadVendor(Reader& r, const json& drive, const std::string& where, DriveConfig* out) {
    int64_t number = 0;
    if (drive.contains("family") && r.Integer(drive["family"], where + ".family", 0, 0xFFFF, &number)) {
        out->family = static_cast<uint16_t>(number);
    }
    // Exactly five bytes, the length of the guard array in VendorState.
    if (drive.contains("guard")) r.Bytes(drive["guard"], where + ".guard", 5, 5, &out->guard);
    if (drive.contains("compactLocation")) {
        r.Bytes(drive["compactLocation"], where + ".compactLocation", 2, 2, &out->compactLocation);
    }
    if (drive.contains("errorLists")) {
        const json& lists = drive["errorLists"];
        const std::string field = where + ".errorLists";
        // False for anything but an object, which keeps the lookups below from running on another
        // type.
        if (r.OnlyKnown(lists, field, {"list31", "list32"})) {
            if (lists.contains("list31")) {
                ReadSenseList(r, lists["list31"], field + ".list31", &out->errorLists.list31);
            }
            if (lists.contains("list32") && !r.Failed()) {
                ReadSenseList(r, lists["list32"], field + ".list32", &out->errorLists.list32);
            }
        }
    }
    if (drive.contains("logArea")) r.Path(drive["logArea"], where + ".logArea", &out->logArea);
}

void ReadMediaRate(Reader& r, const json& value, const std::string& field, DriveConfig* out) {
    // The type tests must stand before get<double>(), which throws on a value such as a string.
    // Whole numbers and fractions are both accepted, so [60, 33.5] is good.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number() ||
        value[0].get<double>() < 1.0 || value[1].get<double>() < 1.0 ||
        value[0].get<double>() > 10000.0 || value[1].get<double>() > 10000.0) {
        r.Fail(field, "must be [outer, inner] in MB/s, each from 1 to 10000");
        return;
    }
    out->outerRateMBps = value[0].get<double>();
    out->innerRateMBps = value[1].get<double>();
}

// The named set first, then the single choices over it.
void ReadBehaviour(Reader& r, const json& drive, const std::string& where, DriveBehaviour* out) {
    if (drive.contains("behaviour") &&
        (!drive["behaviour"].is_string() || !BehaviourFromName(drive["behaviour"].get<std::string>(), out))) {
        r.Fail(where + ".behaviour", "must be one of " + BehaviourNameList());
        return;
    }
    // An absent field keeps what the named set or the default gave. A file with "behaviour" and
    // "errorStatus": "41h" thus changes that one value of the set.
    auto field = [&](const char* name) { return drive.contains(name) && !r.Failed(); };
    if (field("errorStatus")) {
        // The type is spelled out because nested braces give the compiler nothing to deduce it
        // from. The enum choices below need no such help: their first entry is a std::pair that
        // carries the type.
        r.Choice<uint8_t>(drive["errorStatus"], where + ".errorStatus", {{"51h", 0x51}, {"41h", 0x41}},
                          &out->errorStatus);
    }
    if (field("beyondCapacity")) {
        r.Choice(drive["beyondCapacity"], where + ".beyondCapacity",
                 {std::pair{"idnf", BeyondCapacity::Idnf}, {"abort", BeyondCapacity::Abort},
                  {"unchecked", BeyondCapacity::Unchecked}},
                 &out->beyondCapacity);
    }
    if (field("overTheEnd")) {
        r.Choice(drive["overTheEnd"], where + ".overTheEnd",
                 {std::pair{"refused", OverTheEnd::Refused}, {"partial", OverTheEnd::Partial}},
                 &out->overTheEnd);
    }
    if (field("resetSelectsDevice0")) {
        r.Boolean(drive["resetSelectsDevice0"], where + ".resetSelectsDevice0", &out->resetSelectsDevice0);
    }
    if (field("senseAfterRead")) {
        r.Choice(drive["senseAfterRead"], where + ".senseAfterRead", {std::pair{"kept", true}, {"cleared", false}},
                 &out->senseKeptAfterRead);
    }
    if (field("readVerify")) {
        r.Choice(drive["readVerify"], where + ".readVerify", {std::pair{"media", true}, {"no-media", false}},
                 &out->readVerifyReadsMedia);
    }
    if (field("dataWithoutDrq")) {
        r.Choice<uint16_t>(drive["dataWithoutDrq"], where + ".dataWithoutDrq",
                           {{"FFFFh", 0xFFFF}, {"0000h", 0x0000}}, &out->dataWithoutDrq);
    }
    if (field("bufferCommands")) r.Boolean(drive["bufferCommands"], where + ".bufferCommands", &out->bufferCommands);
    if (field("vendorCommands")) r.Boolean(drive["vendorCommands"], where + ".vendorCommands", &out->vendorCommands);
    if (field("signatureDevice")) {
        r.Choice<uint8_t>(drive["signatureDevice"], where + ".signatureDevice", {{"00h", 0x00}, {"A0h", 0xA0}},
                          &out->signatureDevice);
    }
    // Integer writes an int64_t, so the value passes through this variable and is narrowed after
    // the range check.
    int64_t resetMs = 0;
    if (field("resetTime") && r.Integer(drive["resetTime"], where + ".resetTime", 0, 1000, &resetMs)) {
        out->resetMs = static_cast<uint32_t>(resetMs);
    }
    if (field("emptyPosition")) {
        r.Choice(drive["emptyPosition"], where + ".emptyPosition",
                 {std::pair{"shared", EmptyPosition::Shared}, {"own", EmptyPosition::Own}},
                 &out->emptyPosition);
    }
    if (field("addressAtDrq")) {
        r.Choice(drive["addressAtDrq"], where + ".addressAtDrq", {std::pair{"block", false}, {"past-block", true}},
                 &out->addressPastBlock);
    }
}

// A position that holds a real drive: the host opens it; nothing else about
// the drive is described.
void ReadDevice(Reader& r, const json& drive, const std::string& where, DriveConfig* out) {
    // OnlyKnown would call a field such as "model" unknown, though it is valid for a simulated
    // drive, so the loop gives its own message.
    for (auto it = drive.begin(); it != drive.end(); ++it) {
        if (it.key() != "position" && it.key() != "device") {
            r.Fail(Reader::Join(where, it.key()), "a drive that names a device takes only position and device");
            return;
        }
    }
    int64_t number = 0;
    if (!drive.contains("position")) r.Fail(where + ".position", "is missing");
    if (!r.Failed() && r.Integer(drive["position"], where + ".position", 0, 3, &number)) {
        out->position = static_cast<int>(number);
    }
    // The key is certain to exist, as ReadDrive comes here only when "device" is present.
    if (!r.Failed()) r.Path(drive["device"], where + ".device", &out->device);
}

void ReadDrive(Reader& r, const json& drive, const std::string& where, DriveConfig* out) {
    // The mere presence of "device" chooses this path, so "sectors" is not required then. A value
    // that is not an object falls through to OnlyKnown, which refuses it.
    if (drive.is_object() && drive.contains("device")) {
        ReadDevice(r, drive, where, out);
        return;
    }
    if (!r.OnlyKnown(drive, where,
                     {"position", "model", "serial", "firmware", "sectors", "variantByte",
                      "badSectors", "smart", "image", "faults", "faultLbas", "mediaRate", "family",
                      "guard", "compactLocation", "errorLists", "logArea", "behaviour", "errorStatus", "beyondCapacity",
                      "overTheEnd", "resetSelectsDevice0", "senseAfterRead", "readVerify",
                      "dataWithoutDrq", "bufferCommands", "vendorCommands", "signatureDevice",
                      "resetTime", "emptyPosition", "addressAtDrq"})) {
        return;
    }
    int64_t number = 0;
    if (!drive.contains("position")) r.Fail(where + ".position", "is missing");
    if (!drive.contains("sectors")) r.Fail(where + ".sectors", "is missing");
    // Returns before the missing keys would be indexed. If both are missing, the position is the
    // one reported.
    if (r.Failed()) return;
    if (r.Integer(drive["position"], where + ".position", 0, 3, &number)) out->position = static_cast<int>(number);
    // Must be read before badSectors and the faults, which take sectors - 1 as their highest LBA.
    if (r.Integer(drive["sectors"], where + ".sectors", 1, kMaxSectors, &number)) {
        out->sectors = static_cast<uint32_t>(number);
    }
    if (drive.contains("model")) r.Text(drive["model"], where + ".model", kModelChars, &out->model);
    if (drive.contains("serial")) r.Text(drive["serial"], where + ".serial", kSerialChars, &out->serial);
    if (drive.contains("firmware")) {
        r.Text(drive["firmware"], where + ".firmware", kFirmwareChars, &out->firmware);
    }
    if (drive.contains("variantByte") && r.Integer(drive["variantByte"], where + ".variantByte", 0, 255, &number)) {
        out->variantByte = static_cast<uint8_t>(number);
    }
    // The Failed() test matters here: after a refused sector count, out->sectors would still be
    // its default and the limit below would be wrong.
    if (drive.contains("badSectors") && !r.Failed()) {
        const json& bad = drive["badSectors"];
        if (!bad.is_array()) r.Fail(where + ".badSectors", "must be an array of LBAs");
        for (size_t i = 0; !r.Failed() && i < bad.size(); ++i) {
            // With 100 sectors the LBAs 0 to 99 are accepted. Order and duplicates are kept as
            // given.
            if (r.Integer(bad[i], where + ".badSectors[" + std::to_string(i) + "]", 0,
                          static_cast<int64_t>(out->sectors) - 1, &number)) {
                out->badSectors.push_back(static_cast<uint32_t>(number));
            }
        }
    }
    if (drive.contains("smart") && !r.Failed()) ReadSmart(r, drive["smart"], where + ".smart", &out->smart);
    if (drive.contains("image") && !r.Failed()) r.Path(drive["image"], where + ".image", &out->image);
    if (drive.contains("mediaRate") && !r.Failed()) ReadMediaRate(r, drive["mediaRate"], where + ".mediaRate", out);
    // From here on each reader runs only if all before it succeeded, so the problem shown is the
    // first in this order, not in the order of the text.
    if (!r.Failed()) ReadFaults(r, drive, where, out);
    if (!r.Failed()) ReadVendor(r, drive, where, out);
    if (!r.Failed()) ReadBehaviour(r, drive, where, &out->behaviour);
}

void ReadDosVersion(Reader& r, const json& value, MachineConfig* out) {
    // "M.mm": the major version and the two-digit minor version DOS reports.
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    const size_t dot = text.find('.');
    // One or two digits, a dot, then exactly two digits. "6.20" has its dot at 1 and is 1 + 3
    // characters long; "6.2" is too short, ".20" has no major version, and "6.2." fails on its
    // second dot.
    const bool shaped = dot != std::string::npos && dot >= 1 && dot <= 2 && text.size() == dot + 3 &&
                        text.find_first_not_of("0123456789.") == std::string::npos &&
                        text.find('.', dot + 1) == std::string::npos;
    if (!shaped) {
        r.Fail("dosVersion", "must be a version such as \"6.20\"");
        return;
    }
    // The shape test leaves one or two digits for each part, so stoi cannot throw and the result,
    // at most 99, fits a byte. It reads decimal, so "08" gives 8.
    out->dosMajor = static_cast<uint8_t>(std::stoi(text.substr(0, dot)));
    out->dosMinor = static_cast<uint8_t>(std::stoi(text.substr(dot + 1)));
}

void ReadTop(Reader& r, const json& top, MachineConfig* out) {
    if (!r.OnlyKnown(top, "", {"realTime", "startTime", "windows", "videoMode", "dosVersion",
                               "memoryBytes", "emptyChannel", "drives"})) {
        return;
    }
    int64_t number = 0;
    if (top.contains("realTime")) {
        // Records that the file held a valid realTime, whichever value it was, so that a stated
        // false differs from an absent field.
        out->realTimeGiven = r.Boolean(top["realTime"], "realTime", &out->realTime);
    }
    if (top.contains("startTime")) {
        int64_t day = 0;
        uint64_t second = 0;
        // The parsed day and second are only a by-product of the check. The configuration keeps
        // the text itself.
        if (!top["startTime"].is_string() ||
            !Clock::ParseStartTime(top["startTime"].get<std::string>(), &day, &second)) {
            r.Fail("startTime", "must be a date and time \"YYYY-MM-DD HH:MM:SS\" from 1980 to 2099");
        } else {
            out->startTime = top["startTime"].get<std::string>();
            out->startTimeGiven = true;
        }
    }
    if (top.contains("windows")) r.Boolean(top["windows"], "windows", &out->windows);
    if (top.contains("videoMode") && r.Integer(top["videoMode"], "videoMode", 0, 255, &number)) {
        out->videoMode = static_cast<uint8_t>(number);
    }
    if (top.contains("dosVersion") && !r.Failed()) ReadDosVersion(r, top["dosVersion"], out);
    if (top.contains("memoryBytes") && r.Integer(top["memoryBytes"], "memoryBytes", 0, kMaxMemoryBytes, &number)) {
        out->memoryBytes = static_cast<uint64_t>(number);
    }
    if (top.contains("emptyChannel") && !r.Failed()) {
        r.Choice<uint8_t>(top["emptyChannel"], "emptyChannel", {{"FFh", 0xFF}, {"7Fh", 0x7F}, {"00h", 0x00}},
                          &out->emptyChannel);
    }
    // A machine without "drives" is valid and has none.
    if (!top.contains("drives") || r.Failed()) return;
    const json& drives = top["drives"];
    if (!drives.is_array() || drives.size() > 4) {
        r.Fail("drives", "must be an array of at most 4 drives");
        return;
    }
    // Maps each position to the index of the drive that holds it, for the message below. If
    // drives[0] and drives[2] both ask for position 1, drives[2] is refused and drives[0] named as
    // the holder.
    std::map<int, size_t> taken;
    for (size_t i = 0; !r.Failed() && i < drives.size(); ++i) {
        const std::string where = "drives[" + std::to_string(i) + "]";
        DriveConfig drive;
        ReadDrive(r, drives[i], where, &drive);
        // Leaves before the position is looked up, since a drive that failed may still hold the
        // default one.
        if (r.Failed()) break;
        auto found = taken.find(drive.position);
        if (found != taken.end()) {
            r.Fail(where + ".position", "position " + std::to_string(drive.position) +
                                            " is already taken by drives[" +
                                            std::to_string(found->second) + "]");
            break;
        }
        taken[drive.position] = i;
        out->drives.push_back(std::move(drive));
    }
}

}  // namespace

// `name` has two uses: it starts every error message, and its folder is the base for relative file
// names. The files themselves are not looked at here.
bool ParseMachineText(const std::string& text, const std::string& name, MachineConfig* out,
                      std::string* error) {
    json top;
    if (!ParseJsonText(text, &top, error)) {
        *error = NameForMessage(name) + ": " + *error;
        return false;
    }
    MachineConfig config;
    Reader reader;
    ReadTop(reader, top, &config);
    if (reader.Failed()) {
        *error = NameForMessage(name) + ": " + reader.Problem();
        return false;
    }
    // Files a drive keeps are named relative to the machine file.
    const std::filesystem::path base = std::filesystem::path(name).parent_path();
    for (DriveConfig& drive : config.drives) {
        // For "machines/demo.json", "disk0.img" becomes "machines/disk0.img", while an absolute
        // path stays. The `device` of a drive is not in this list and remains as written.
        for (std::string* file : {&drive.image, &drive.logArea}) {
            // An empty name means the drive keeps no such file. Joined to the folder it would no
            // longer be empty and would pass for a file.
            if (!file->empty() && std::filesystem::path(*file).is_relative()) {
                *file = (base / *file).string();
            }
        }
    }
    *out = std::move(config);
    return true;
}

bool LoadMachineFile(const std::string& path, MachineConfig* out, std::string* error) {
    std::string text;
    std::string problem;
    if (!ReadRegularFile(path, kMaxMachineFileBytes, &text, &problem)) {
        *error = NameForMessage(path) + ": cannot be read: " + problem;
        return false;
    }
    MachineConfig config;
    // ParseMachineText has already put the file name in front of its error, so it is passed on
    // unchanged; the other two failures add it here.
    if (!ParseMachineText(text, path, &config, error)) return false;
    // Needs the paths as ParseMachineText resolved them, otherwise relative names would be looked
    // up from the current folder.
    if (!CheckDriveFiles(config, path, &problem)) {
        *error = NameForMessage(path) + ": " + problem;
        return false;
    }
    *out = std::move(config);
    return true;
}

}  // namespace sim
