// talq-live: what the live image runs once the kernel has found the disks.
// It picks the drives from sysfs, shows what it found, runs talq on the
// console, keeps the results on the stick (or shows them), reports the
// status and powers the PC off.
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "live/boot_options.h"
#include "live/console.h"
#include "live/disk_survey.h"
#include "live/drive_choice.h"
#include "live/machine_file.h"
#include "live/result_folder.h"
#include "live/status_meaning.h"
#include "live/talq_run.h"

namespace {

constexpr const char* kProgram = "/talq";
constexpr const char* kRunFolder = "/run/talq";
constexpr const char* kStickMount = "/stick";
constexpr int kUnattendedPauseMs = 3000;
constexpr int kStickWaits = 40;
constexpr int kStickWaitMs = 250;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

std::string ArgsText(const std::vector<std::string>& args) {
    if (args.empty()) return "(interactive)";
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

std::string Listing(const live::DriveChoice& choice, const live::BootOptions& options) {
    std::string text = "TALQ live: the drives TALQ will test\r\n\r\n";
    for (int position = 0; position < live::kPositions; ++position) {
        const auto& disk = choice.positions[position];
        text += "  Position " + std::to_string(position) + ": " +
                (disk ? live::Describe(*disk) : std::string("-")) + "\r\n";
    }
    if (!choice.leftOut.empty()) text += "\r\nLeft out:\r\n";
    for (const live::LeftOut& left : choice.leftOut) {
        text += "  " + left.what + "\r\n      " + left.reason + "\r\n";
    }
    for (const std::string& problem : options.problems) text += "\r\nIgnored: " + problem + "\r\n";
    text += "\r\nRun: talq " + ArgsText(options.args) + "\r\n";
    return text;
}

// Mounts the stick's FAT partition; the folder for this run's results, or
// "" when the results cannot be kept there (with the reason in `why`).
std::string PrepareStickFolder(const live::DriveChoice& choice, std::string* why) {
    if (!choice.bootMedium) {
        *why = "the stick was not found among the disks";
        return "";
    }
    std::string partition = "/dev/" + choice.bootMedium->name + "1";
    mkdir(kStickMount, 0755);
    if (mount(partition.c_str(), kStickMount, "vfat", MS_NOATIME | MS_NODEV | MS_NOEXEC | MS_NOSUID,
              "iocharset=iso8859-1,codepage=437") != 0) {
        *why = "the stick's partition " + partition + " could not be mounted: " + std::strerror(errno);
        return "";
    }
    std::string base = std::string(kStickMount) + "/TALQ";
    mkdir(base.c_str(), 0755);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string name = live::ResultFolderName(local, ReadFile("/sys/class/dmi/id/product_serial"));
    std::string folder = base + "/" + name;
    for (int n = 2; mkdir(folder.c_str(), 0755) != 0; ++n) {
        if (errno != EEXIST || n > 99) {
            *why = "no folder could be made on the stick: " + std::string(std::strerror(errno));
            return "";
        }
        folder = base + "/" + name + "-" + std::to_string(n);
    }
    return folder;
}

[[noreturn]] void Finish(live::Console* console, bool stickMounted) {
    console->DiscardKeys();
    console->Write("\r\nPress Enter to power off, R to restart.\r\n");
    char key = console->WaitKey(-1);
    sync();
    if (stickMounted) umount(kStickMount);
    reboot(key == 'r' || key == 'R' ? RB_AUTOBOOT : RB_POWER_OFF);
    _exit(0);
}

}  // namespace

int main() {
    // Kernel messages would scribble over the program's screen.
    WriteFile("/proc/sys/kernel/printk", "1\n");
    live::Console console;
    live::BootOptions options = live::ParseBootOptions(ReadFile("/proc/cmdline"));
    live::DriveChoice choice = live::ChooseDrives(live::SurveyDisks("/sys"), options.stickShape, options.drives);
    // A USB stick can take longer to show than the disks the kernel waited for.
    for (int wait = 0; options.medium == live::Medium::Stick && !choice.bootMedium && wait < kStickWaits; ++wait) {
        usleep(kStickWaitMs * 1000);
        choice = live::ChooseDrives(live::SurveyDisks("/sys"), options.stickShape, options.drives);
    }

    mkdir(kRunFolder, 0755);
    live::RunFiles files{std::string(kRunFolder) + "/machine.json", std::string(kRunFolder) + "/result.json",
                         std::string(kRunFolder) + "/screens.log", std::string(kRunFolder) + "/errors.txt"};
    WriteFile(files.machine, live::MachineFile(choice));

    std::string folder;
    std::string whereResults = "on the screen and the serial console (booted from a CD or the network)";
    if (options.medium == live::Medium::Stick) {
        std::string why;
        folder = PrepareStickFolder(choice, &why);
        if (folder.empty()) whereResults += "; not on the stick: " + why;
        else whereResults = "on the stick, in " + folder.substr(std::strlen(kStickMount));
    }
    if (!folder.empty()) {
        files.result = folder + "/result.json";
        files.screenLog = folder + "/screens.log";
    }

    std::string listing = Listing(choice, options) + "Results: " + whereResults + "\r\n";
    if (!folder.empty()) WriteFile(folder + "/drives.txt", listing);
    console.DiscardKeys();
    console.Clear();
    console.Write(listing);
    if (options.args.empty()) {
        console.Write("\r\nPress Enter to start TALQ.\r\n");
        console.WaitKey(-1);
    } else {
        console.Write("\r\nStarting in 3 seconds (a key starts at once).\r\n");
        console.WaitKey(kUnattendedPauseMs);
    }

    int status = live::RunTalq(kProgram, options.args, files, &console);
    console.ReopenScreen();
    // The results are on the stick before the status is shown.
    sync();

    std::string report = "\r\n" + ReadFile(files.errors);
    if (folder.empty()) report += "Result file:\r\n" + ReadFile(files.result) + "\r\n";
    std::string statusLine = "TALQ ended with status " + std::to_string(status) + ": " +
                             live::StatusMeaning(status, options.args);
    if (!folder.empty()) {
        WriteFile(folder + "/status.txt", statusLine + "\n" + ReadFile(files.errors));
        sync();
        report += "Results kept on the stick in " + folder.substr(std::strlen(kStickMount)) + "\r\n";
    }
    console.Write(report + statusLine + "\r\n");
    console.WriteSerial("TALQ-LIVE: status " + std::to_string(status) + "\r\n");
    Finish(&console, !folder.empty());
}
