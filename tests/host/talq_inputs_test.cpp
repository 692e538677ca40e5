// What talq takes from outside (the machine file, the drive files it
// names, TALQ_KEYS, TALQ_SCREEN_LOG, TALQ_RESULT): a bad one stops the run
// with one line on standard error naming it and the problem, status 2, and
// nothing touched; none makes it hang or crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed at the end.
class Folder {
public:
    Folder() : path_(test::TempPath("inputs")) { fs::create_directories(path_); }
    ~Folder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = *this / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Fifo(const std::string& name) const {
        const std::string path = *this / name;
        mkfifo(path.c_str(), 0600);
        return path;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::string Drive(const std::string& fields) {
    return R"({"position": 0, "model": "ZORVALE KRL6080AVEG", "sectors": 1000)" + fields + "}";
}

std::string Machine(const std::string& drives) { return R"({"drives": [)" + drives + "]}"; }

struct Refusal {
    std::string name;
    std::map<std::string, std::string> env;
    std::vector<std::string> named;  // what the line on standard error names
};

// No run hangs (a FIFO opened to wait for its writer would) or outlives this.
const test::ProcessLimits kNoHang{-1, 20};

void ExpectRefused(const Refusal& c, const std::vector<std::string>& untouched, const Folder& folder) {
    std::map<std::string, std::string> env = c.env;
    env.emplace("TALQ_KEYS", "Esc");
    const auto before = folder.Names();
    const test::ProcessResult result = test::RunTalq({}, env, kNoHang);
    EXPECT_EQ(result.status, 2) << c.name << ": " << result.err;
    EXPECT_EQ(LineCount(result.err), 1u) << c.name << ": " << result.err;
    EXPECT_LT(result.err.size(), 400u) << c.name << ": names are cut";
    for (char ch : result.err) {
        EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << c.name << ": " << result.err;
    }
    for (const std::string& named : c.named) {
        EXPECT_NE(result.err.find(named), std::string::npos) << c.name << ": " << result.err;
    }
    EXPECT_EQ(result.out, "") << c.name;
    // One file only: the result, where it names a usable one, says why.
    const auto named = env.find("TALQ_RESULT");
    if (named != env.end() && std::filesystem::is_regular_file(named->second)) {
        const nlohmann::json summary =
            nlohmann::json::parse(test::ReadFile(named->second), nullptr, false);
        EXPECT_EQ(summary["exitStatus"], 2) << c.name;
        EXPECT_EQ("talq: " + summary["refused"].get<std::string>() + "\n", result.err) << c.name;
        std::remove(named->second.c_str());
    }
    EXPECT_EQ(folder.Names(), before) << c.name << ": nothing made";
    for (const std::string& file : untouched) {
        EXPECT_FALSE(test::FileExists(file)) << c.name << ": " << file;
    }
}

// The machine file itself: never read without bound, never waited on, its
// JSON held to one meaning.
TEST(TalqInputs, MachineFilesThatCannotBeTakenAreRefused) {
    const Folder folder;
    const std::string image = folder / "drive.img";
    const std::string withImage = R"(, "image": ")" + image + R"(")";
    const std::string longKey(200000, 'k');
    const Refusal cases[] = {
        {"FIFO", {{"TALQ_MACHINE", folder.Fifo("machine.fifo")}}, {"machine.fifo", "FIFO"}},
        // Its read waits for the kernel's next message (masked as a device
        // in some containers, refused as one there).
        {"kernel file whose read waits", {{"TALQ_MACHINE", "/proc/kmsg"}}, {"/proc/kmsg"}},
        {"kernel file that says nothing of its size",
         {{"TALQ_MACHINE", "/proc/self/status"}},
         {"/proc/self/status", "a file of the kernel"}},
        {"device", {{"TALQ_MACHINE", "/dev/zero"}}, {"/dev/zero", "device"}},
        {"directory", {{"TALQ_MACHINE", folder / ""}}, {"directory"}},
        {"larger than a machine file can be",
         {{"TALQ_MACHINE", folder.Write("huge.json", std::string(3 << 20, ' ') + "{}")}},
         {"huge.json", "larger than"}},
        {"NUL byte",
         {{"TALQ_MACHINE", folder.Write("nul.json", Machine(Drive(withImage)) + '\0' + "junk")}},
         {"nul.json", "NUL"}},
        {"duplicate key at the top",
         {{"TALQ_MACHINE", folder.Write("dup.json", R"({"windows": true, "windows": false})")}},
         {"dup.json", "windows", "more than once"}},
        {"duplicate key in a drive",
         {{"TALQ_MACHINE",
           folder.Write(
               "dup_drive.json",
               Machine(Drive(withImage) + R"(, {"position": 1, "sectors": 5, "sectors": 6})"))}},
         {"drives[1].sectors", "more than once"}},
        {"number too large for a double",
         {{"TALQ_MACHINE",
           folder.Write("big.json", Machine(Drive(withImage + R"(, "mediaRate": [1e400, 10])")))}},
         {"big.json", "1e400"}},
        {"number too large, negative",
         {{"TALQ_MACHINE", folder.Write("negative.json", R"({"videoMode": -1e999})")}},
         {"negative.json"}},
        {"long field name, cut",
         {{"TALQ_MACHINE", folder.Write("long.json", "{\"" + longKey + "\": 1}")}},
         {"long.json", "kkkk"}},
        {"real drive with a long name and an escape sequence",
         {{"TALQ_MACHINE",
           folder.Write("device.json", R"({"drives": [{"position": 0, "device": "/dev/)" +
                                           std::string(300, 'x') + R"(\u001b[2J"}]})")}},
         {"device.json", "drives[0].device", "xxxx"}},
        {"field name with an escape sequence",
         {{"TALQ_MACHINE", folder.Write("escape.json", R"({"\u001b[2J": 1})")}},
         {"escape.json", "?[2J"}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, {image}, folder);
}

// A drive's files: a log area is never another drive file or a file of
// another kind, an image is a regular file.
TEST(TalqInputs, DriveFilesThatCannotBeKeptAreRefused) {
    const Folder folder;
    const std::string fresh = folder / "fresh.img";
    const std::string image = folder.Write("drive.img", std::string(1000 * 512, '\x5A'));
    const std::string small = folder.Write("small.log", "not a log area");
    const std::string logArea = folder.Write("area.log", std::string(1536, '\0'));
    const auto machine = [&](const std::string& name, const std::string& drives) {
        return std::map<std::string, std::string>{{"TALQ_MACHINE", folder.Write(name, Machine(drives))}};
    };
    const std::string freshImage = R"(, "image": ")" + fresh + R"(")";
    const Refusal cases[] = {
        {"log area is the drive's image",
         machine("own.json", Drive(R"(, "image": ")" + image + R"(", "logArea": ")" + image + R"(")")),
         {"drives[0].logArea", "drives[0].image"}},
        {"log area is another drive's image",
         machine("other.json", Drive(freshImage) + R"(, {"position": 1, "sectors": 1000, "image": ")" + image +
                                   R"(", "logArea": ")" + folder / "./drive.img" + R"("})"),
         {"drives[1].logArea", "drives[1].image"}},
        {"log area named before the image it is",
         machine("before.json", Drive(R"(, "logArea": ")" + fresh + R"(")") +
                                    R"(, {"position": 1, "sectors": 1000, "image": ")" + fresh + R"("})"),
         {"drives[1].image", "drives[0].logArea"}},
        {"two drives on one image",
         machine("shared.json", Drive(R"(, "image": ")" + image + R"(")") +
                                    R"(, {"position": 1, "sectors": 1000, "image": ")" + image + R"("})"),
         {"drives[1].image", "drives[0].image"}},
        {"log area of the wrong size",
         machine("small.json", Drive(freshImage + R"(, "logArea": ")" + small + R"(")")),
         {"drives[0].logArea", "small.log", "1536"}},
        {"log area FIFO",
         machine("fifo_log.json", Drive(freshImage + R"(, "logArea": ")" + folder.Fifo("log.fifo") + R"(")")),
         {"drives[0].logArea", "FIFO"}},
        {"log area directory",
         machine("dir_log.json", Drive(freshImage + R"(, "logArea": ")" + folder / "" + R"(")")),
         {"drives[0].logArea", "directory"}},
        {"log area in a missing folder",
         machine("missing_log.json", Drive(freshImage + R"(, "logArea": "/nonexistent/area.log")")),
         {"drives[0].logArea", "/nonexistent/area.log"}},
        {"image FIFO",
         machine("fifo_image.json", Drive(R"(, "image": ")" + folder.Fifo("image.fifo") + R"(")")),
         {"drives[0].image", "FIFO"}},
        {"image device", machine("dev_image.json", Drive(R"(, "image": "/dev/zero")")),
         {"drives[0].image", "device"}},
        {"image directory", machine("dir_image.json", Drive(R"(, "image": ")" + folder / "" + R"(")")),
         {"drives[0].image", "directory"}},
        {"image is the machine file", machine("self.json", Drive(R"(, "image": ")" + folder / "self.json" + R"(")")),
         {"drives[0].image", "the machine file"}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, {fresh}, folder);
    EXPECT_EQ(test::ReadFile(image), std::string(1000 * 512, '\x5A'));
    EXPECT_EQ(test::ReadFile(small), "not a log area");
    EXPECT_EQ(test::ReadFile(logArea), std::string(1536, '\0'));
}

// The host's own inputs.  A bad one refuses the start before the drive
// image is made or the other output file is opened.
TEST(TalqInputs, HostSettingsThatCannotBeUsedAreRefused) {
    const Folder folder;
    const std::string image = folder / "drive.img";
    const std::string log = folder / "screens.txt";
    const std::string result = folder / "result.json";
    const std::string machine = folder.Write("machine.json", Machine(Drive(R"(, "image": ")" + image + R"(")")));
    const std::string area = folder / "area.log";
    const std::string withLogArea = folder.Write(
        "with_log.json",
        Machine(Drive(R"(, "image": ")" + image + R"(", "logArea": ")" + area + R"(")")));
    // Links to the files the run will make, which do not exist yet.
    const auto link = [&](const std::string& name, const std::string& target) {
        fs::create_symlink(target, folder / name);
        return folder / name;
    };
    const std::string toImage = link("to_image", image);
    const std::string toImageRelative = link("to_image_relative", "drive.img");
    const std::string toLink = link("to_link", toImage);
    const std::string toArea = link("to_area", area);
    const std::string longToken(100000, 'x');
    const Refusal cases[] = {
        {"screen log FIFO",
         {{"TALQ_MACHINE", machine},
          {"TALQ_SCREEN_LOG", folder.Fifo("screens.fifo")},
          {"TALQ_RESULT", result}},
         {"TALQ_SCREEN_LOG", "FIFO"}},
        {"screen log device",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", "/dev/full"}, {"TALQ_RESULT", result}},
         {"TALQ_SCREEN_LOG", "/dev/full", "device"}},
        {"screen log directory",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", folder / ""}},
         {"TALQ_SCREEN_LOG", "directory"}},
        {"screen log in a missing folder",
         {{"TALQ_MACHINE", machine},
          {"TALQ_SCREEN_LOG", "/nonexistent/screens.txt"},
          {"TALQ_RESULT", result}},
         {"TALQ_SCREEN_LOG", "/nonexistent/screens.txt"}},
        {"result FIFO",
         {{"TALQ_MACHINE", machine},
          {"TALQ_SCREEN_LOG", log},
          {"TALQ_RESULT", folder.Fifo("result.fifo")}},
         {"TALQ_RESULT", "FIFO"}},
        {"result device",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", log}, {"TALQ_RESULT", "/dev/full"}},
         {"TALQ_RESULT", "device"}},
        {"result in a missing folder",
         {{"TALQ_MACHINE", machine},
          {"TALQ_SCREEN_LOG", log},
          {"TALQ_RESULT", "/nonexistent/result.json"}},
         {"TALQ_RESULT", "/nonexistent/result.json"}},
        {"result file is the drive's image",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", log}, {"TALQ_RESULT", image}},
         {"TALQ_RESULT", "drives[0].image"}},
        {"result file a dangling link to the image the run makes",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", log}, {"TALQ_RESULT", toImage}},
         {"TALQ_RESULT", "to_image", "drives[0].image"}},
        {"result file a relative dangling link to the image",
         {{"TALQ_MACHINE", machine}, {"TALQ_RESULT", toImageRelative}},
         {"TALQ_RESULT", "to_image_relative", "drives[0].image"}},
        {"result file a link to a dangling link to the image",
         {{"TALQ_MACHINE", machine}, {"TALQ_RESULT", toLink}},
         {"TALQ_RESULT", "to_link", "drives[0].image"}},
        {"screen log a dangling link to the log area the run makes",
         {{"TALQ_MACHINE", withLogArea}, {"TALQ_SCREEN_LOG", toArea}, {"TALQ_RESULT", result}},
         {"TALQ_SCREEN_LOG", "to_area", "drives[0].logArea"}},
        {"screen log a dangling link to the image the run makes",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", toImage}},
         {"TALQ_SCREEN_LOG", "drives[0].image"}},
        {"screen log is the machine file",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", machine}},
         {"TALQ_SCREEN_LOG", "TALQ_MACHINE"}},
        {"result file is the screen log",
         {{"TALQ_MACHINE", machine},
          {"TALQ_SCREEN_LOG", log},
          {"TALQ_RESULT", folder / "./screens.txt"}},
         {"TALQ_RESULT", "TALQ_SCREEN_LOG"}},
        {"long unknown key, cut",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", log}, {"TALQ_KEYS", "Enter " + longToken}},
         {"TALQ_KEYS", "xxxx"}},
        {"key with an escape sequence",
         {{"TALQ_MACHINE", machine}, {"TALQ_SCREEN_LOG", log}, {"TALQ_KEYS", "\x1b[2J"}},
         {"TALQ_KEYS", "?[2J"}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, {image, log, result, area}, folder);
}

// Refusals found only once the drives are built (a real drive that does not
// open, a file the system will not make even for root): the drive images
// and the screen log that start made are taken back.
TEST(TalqInputs, StartRefusedOnceTheDrivesAreBuiltLeavesNoFile) {
    const Folder folder;
    const std::string image = folder / "drive.img";
    const std::string log = folder / "screens.txt";
    const std::string withImage = R"(, "image": ")" + image + R"(")";
    const auto machine = [&](const std::string& name, const std::string& drives) {
        return folder.Write(name, Machine(drives));
    };
    const Refusal cases[] = {
        {"real drive that does not open",
         {{"TALQ_MACHINE",
           machine("real.json", Drive(withImage) + R"(, {"position": 1, "device": "/dev/talq-no-such-disk"})")}},
         {"drives[1].device", "/dev/talq-no-such-disk"}},
        {"second image the system will not make",
         {{"TALQ_MACHINE", machine("second.json", Drive(withImage) +
                                                      R"(, {"position": 1, "sectors": 1000, "image": "/sys/talq.img"})")}},
         {"drive 1", "/sys/talq.img"}},
        {"result file the system will not make",
         {{"TALQ_MACHINE", machine("one.json", Drive(withImage))}, {"TALQ_SCREEN_LOG", log},
          {"TALQ_RESULT", "/sys/talq.json"}},
         {"TALQ_RESULT", "/sys/talq.json"}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, {image, log}, folder);
}

// A screen log or result file that stops taking writes during the run (a
// full disk, here a file-size limit) stops the run with status 252 and the
// reason; the run never ends as if all had been written.
TEST(TalqInputs, OutputFileThatFillsUpStopsTheRun) {
    const Folder folder;
    const std::string log = folder / "screens.txt";
    const std::string result = folder / "result.json";
    const std::string tested = std::string(TALQ_SOURCE_DIR) + "/machines/small-healthy.json";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        long long limit;  // bytes: more than a line on standard error
        const char* named;
    };
    // A screen picture takes 6 to 7 KB, the result of a tested drive 2 KB.
    const Case cases[] = {
        {"screen log, first picture", {}, {{"TALQ_SCREEN_LOG", log}}, 3000, "TALQ_SCREEN_LOG"},
        {"screen log, exit picture", {}, {{"TALQ_SCREEN_LOG", log}}, 10000, "TALQ_SCREEN_LOG"},
        {"result", {"S"}, {{"TALQ_RESULT", result}, {"TALQ_MACHINE", tested}}, 1000, "TALQ_RESULT"},
    };
    for (const Case& c : cases) {
        std::remove(log.c_str());
        std::map<std::string, std::string> env = c.env;
        env["TALQ_KEYS"] = c.args.empty() ? "Esc" : "";
        const test::ProcessResult run = test::RunTalq(c.args, env, {c.limit, 20});
        EXPECT_EQ(run.status, 252) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << c.name << ": " << run.err;
    }
}

}  // namespace

namespace {

// Runs talq in `folder` (TALQ_KEYS and TALQ_RESULT there) and keeps what a
// user sees of the outcome: status, standard output, standard error, result.
struct Outcome {
    test::ProcessResult run;
    nlohmann::json result;
};

Outcome RunFrom(const Folder& folder, const std::string& machine,
                const std::vector<std::string>& args, const std::string& keys,
                const test::ProcessLimits& limits = {-1, 60}) {
    const std::string result = folder / "result.json";
    Outcome outcome;
    outcome.run = test::RunTalq(
        args, {{"TALQ_MACHINE", machine}, {"TALQ_KEYS", keys}, {"TALQ_RESULT", result}}, limits);
    outcome.result = nlohmann::json::parse(test::ReadFile(result), nullptr, false);
    std::remove(result.c_str());
    return outcome;
}

// What the host refuses a drive (its image or log-area file on a full disk,
// here a file-size limit, or in a read-only folder) the program sees as the
// drive's failed command: its status, lines and result are those of a drive
// that fails the command itself, and one line on standard error names the
// drive, the file and the host's reason.  The file keeps what it held.
TEST(TalqInputs, AWriteTheHostRefusesIsNamedBesideTheProgramsOwnOutcome) {
    const Folder folder;
    const std::string locked = folder / "locked";
    fs::create_directories(locked);
    const std::string previous(1536, '\x11');
    const std::string area = folder.Write("area.log", previous);
    const std::string lockedArea = folder.Write("locked/area.log", previous);
    // Sparse, of the drive's size: nothing else makes it grow.
    const std::string image = folder.Write("drive.img", "");
    fs::resize_file(image, uint64_t{2000000} * 512);
    const std::string restoring =
        R"({"position": 0, "model": "ZORVALE KRL6080AVEG", "serial": "ZV80A1234567",)"
        R"( "sectors": 2000000, "badSectors": [200000])";
    // The restoration of the QUICK TEST's bad sector, Yes to every question.
    const std::string restoreKeys = "Space Enter Enter Enter Esc Enter Esc Enter Esc Enter";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string keys;
        std::string refusedByHost;   // the drive, whose file the host refuses
        std::string refusedByDrive;  // the same drive refusing the command itself
        test::ProcessLimits limits;
        int status;  // the program's
        std::vector<std::string> named;
        std::pair<std::string, std::string> kept;  // a file and what it still holds
    };
    test::ProcessLimits readOnly{-1, 60};
    readOnly.permissionsBind = true;
    const Case cases[] = {
        {"record, disk full",
         {"S"},
         "",
         Drive(R"(, "logArea": ")" + area + R"(")"),
         Drive(R"(, "faults": ["log-write-refused"])"),
         {1000, 60},
         152,
         {"talq: drive 0: its log area ", area,
          ": record not saved: cannot write it: File too large"},
         {area, previous}},
        {"record, read-only folder",
         {"S"},
         "",
         Drive(R"(, "logArea": ")" + lockedArea + R"(")"),
         Drive(R"(, "faults": ["log-write-refused"])"),
         readOnly,
         152,
         {"talq: drive 0: its log area ", lockedArea,
          ": cannot make a new file beside it: Permission denied"},
         {lockedArea, previous}},
        {"restored sector, disk full",
         {},
         restoreKeys,
         restoring + R"(, "image": ")" + image + R"("})",
         restoring +
             R"(, "faults": [{"do": "abort", "commands": [48], "lbas": [200000, 200000]}]})",
         {1 << 20, 60},
         0,
         {"talq: drive 0: its image ", image, ": sector 200000 not written: File too large"},
         {}},
    };
    const bool permissionsBind = test::PermissionsCanBind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.limits.permissionsBind && !permissionsBind) {
            std::cout << c.name
                      << ": skipped, root cannot be held to a folder's permissions here\n";
            continue;
        }
        chmod(locked.c_str(), 0555);
        const Outcome host = RunFrom(folder, folder.Write("host.json", Machine(c.refusedByHost)),
                                     c.args, c.keys, c.limits);
        chmod(locked.c_str(), 0755);
        const Outcome drive =
            RunFrom(folder, folder.Write("drive.json", Machine(c.refusedByDrive)), c.args, c.keys);
        EXPECT_EQ(host.run.status, c.status) << host.run.err;
        EXPECT_EQ(host.run.status, drive.run.status);
        EXPECT_EQ(host.run.out, drive.run.out);
        EXPECT_EQ(host.result, drive.result);
        EXPECT_TRUE(host.result.is_object());
        EXPECT_EQ(drive.run.err, "");
        EXPECT_EQ(LineCount(host.run.err), 1u) << host.run.err;
        size_t at = 0;
        for (const std::string& part : c.named) {
            at = host.run.err.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << " in " << host.run.err;
        }
        if (!c.kept.first.empty()) {
            EXPECT_TRUE(test::ReadFile(c.kept.first) == c.kept.second);
        }
    }
    // No new file beside them is left behind.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"area.log", "drive.img", "drive.json",
                                                        "host.json", "locked"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// A log area whose name is as long as a folder entry may be is saved like
// any other (the new file written beside it has a short name of its own).
TEST(TalqInputs, ALogAreaWithTheLongestNameIsSaved) {
    const Folder folder;
    const std::string area = folder / std::string(255, 'a');
    const Outcome run = RunFrom(
        folder, folder.Write("machine.json", Machine(Drive(R"(, "logArea": ")" + area + R"(")"))),
        {"S"}, "");
    EXPECT_EQ(run.run.status, 0) << run.run.err;
    EXPECT_EQ(run.run.err, "");
    EXPECT_EQ(test::ReadFile(area).size(), 1536u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{std::string(255, 'a'), "machine.json"}));
}

}  // namespace
