// talq-live: what the live image runs once the kernel has found the disks.
// It picks the drives from sysfs, shows what it found, runs talq on the
// console, keeps the results on the stick (or shows them), reports the
// status and powers the PC off.
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "live/boot_options.h"
#include "live/console.h"
#include "live/disk_survey.h"
#include "live/drive_choice.h"
#include "live/drive_screen.h"
#include "live/machine_file.h"
#include "live/status_meaning.h"
#include "live/stick_folder.h"
#include "live/talq_run.h"
#include "live/text_file.h"

namespace {

constexpr const char* kProgram = "/talq";
constexpr const char* kRunFolder = "/run/talq";
constexpr int kUnattendedPauseMs = 3000;
constexpr int kStickWaits = 40;
constexpr int kStickWaitMs = 250;

[[noreturn]] void Finish(live::Console* console, bool stickMounted) {
    console->DiscardKeys();
    console->Write("\r\nPress Enter to power off, R to restart.\r\n");
    char key = console->WaitKey(-1);
    sync();
    if (stickMounted) umount(live::kStickMount);
    reboot(key == 'r' || key == 'R' ? RB_AUTOBOOT : RB_POWER_OFF);
    _exit(0);
}

}  // namespace

int main() {
    // Kernel messages would scribble over the program's screen.
    live::WriteFile("/proc/sys/kernel/printk", "1\n");
    live::Console console;
    live::BootOptions options = live::ParseBootOptions(live::ReadFile("/proc/cmdline"));
    live::DriveChoice choice = live::ChooseDrives(live::SurveyDisks("/sys"), options.stickShape, options.drives);
    // A USB stick can take longer to show than the disks the kernel waited for.
    for (int wait = 0; options.medium == live::Medium::Stick && !choice.bootMedium && wait < kStickWaits; ++wait) {
        usleep(kStickWaitMs * 1000);
        choice = live::ChooseDrives(live::SurveyDisks("/sys"), options.stickShape, options.drives);
    }

    mkdir(kRunFolder, 0755);
    live::RunFiles files{std::string(kRunFolder) + "/machine.json", std::string(kRunFolder) + "/result.json",
                         std::string(kRunFolder) + "/screens.log", std::string(kRunFolder) + "/errors.txt"};
    live::WriteFile(files.machine, live::MachineFile(choice));

    std::string folder;
    std::string whereResults = "on the screen and the serial console (booted from a CD or the network)";
    if (options.medium == live::Medium::Stick) {
        std::string why;
        folder = live::PrepareStickFolder(choice, &why);
        if (folder.empty()) whereResults += "; not on the stick: " + why;
        else whereResults = "on the stick, in " + folder.substr(std::strlen(live::kStickMount));
    }
    if (!folder.empty()) {
        files.result = folder + "/result.json";
        files.screenLog = folder + "/screens.log";
    }

    std::string listing = live::DriveScreen(choice, options) + "Results: " + whereResults + "\r\n";
    if (!folder.empty()) live::WriteFile(folder + "/drives.txt", listing);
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

    std::string report = "\r\n" + live::ReadFile(files.errors);
    if (folder.empty()) report += "Result file:\r\n" + live::ReadFile(files.result) + "\r\n";
    std::string statusLine = "TALQ ended with status " + std::to_string(status) + ": " +
                             live::StatusMeaning(status, options.args);
    if (!folder.empty()) {
        live::WriteFile(folder + "/status.txt", statusLine + "\n" + live::ReadFile(files.errors));
        sync();
        report += "Results kept on the stick in " + folder.substr(std::strlen(live::kStickMount)) + "\r\n";
    }
    console.Write(report + statusLine + "\r\n");
    console.WriteSerial("TALQ-LIVE: status " + std::to_string(status) + "\r\n");
    Finish(&console, !folder.empty());
}
