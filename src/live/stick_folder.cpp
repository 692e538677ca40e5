/*
 * Mounts the stick's first partition, makes the TALQ folder on it and then a new folder for this
 * run. Each step needs the one before; a failed mount or run folder ends in "" with the reason in
 * `why`.
 */
#include "live/stick_folder.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "live/result_folder.h"
#include "live/text_file.h"

namespace live {

std::string PrepareStickFolder(const DriveChoice& choice, std::string* why) {
    if (!choice.bootMedium) {
        *why = "the stick was not found among the disks";
        return "";
    }
    std::string partition = "/dev/" + choice.bootMedium->name + "1";
    // The result is not tested: the folder may exist already, and if it is missing the mount
    // fails.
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
    std::string name = ResultFolderName(local, ReadFile("/sys/class/dmi/id/product_serial"));
    std::string folder = base + "/" + name;
    // mkdir itself tests whether the name is free, so an existing folder is not reused: after NAME
    // come NAME-2, NAME-3 and so on to NAME-99.
    for (int n = 2; mkdir(folder.c_str(), 0755) != 0; ++n) {
        if (errno != EEXIST || n > 99) {
            *why = "no folder could be made on the stick: " + std::string(std::strerror(errno));
            return "";
        }
        folder = base + "/" + name + "-" + std::to_string(n);
    }
    return folder;
}

}  // namespace live
