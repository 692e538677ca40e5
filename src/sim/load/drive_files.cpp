/*
 * Gathers the image and log-area paths of a configuration and tests them in drive order, stopping
 * at the first problem. Each path is compared with the machine file and with the paths accepted
 * before it, so a clash is reported at the later field.
 */
#include "sim/load/drive_files.h"

#include <sys/stat.h>

#include "sim/drive/vendor_log_area.h"

namespace sim {
namespace {

std::string Problem(const NamedFile& file, const std::string& what) {
    return file.role + ": " + NameForMessage(file.path) + ": " + what;
}

// An existing log area is a whole one; any other file named so is not the
// drive's to overwrite.
std::string WhyNotALogArea(const std::string& path) {
    struct stat info {};
    // An empty answer means no objection. A name that stat does not find may be a log area still
    // to be made.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    if (info.st_size == static_cast<off_t>(VendorLogArea::kFileBytes)) return "";
    return "holds " + std::to_string(info.st_size) + " bytes, not a log area of " +
           std::to_string(VendorLogArea::kFileBytes);
}

}  // namespace

std::vector<NamedFile> DriveFiles(const MachineConfig& config) {
    std::vector<NamedFile> files;
    for (size_t i = 0; i < config.drives.size(); ++i) {
        const DriveConfig& drive = config.drives[i];
        const std::string where = "drives[" + std::to_string(i) + "].";
        if (!drive.image.empty()) files.push_back(NameFile(where + "image", drive.image));
        if (!drive.logArea.empty()) files.push_back(NameFile(where + "logArea", drive.logArea));
    }
    return files;
}

bool CheckDriveFiles(const MachineConfig& config, const std::string& machineFile, std::string* error) {
    std::vector<NamedFile> checked = {NameFile("the machine file", machineFile)};
    for (const NamedFile& file : DriveFiles(config)) {
        std::string problem = WhyNotAFile(file.path);
        const NamedFile* same = problem.empty() ? SameFileAmong(file, checked) : nullptr;
        if (same != nullptr) problem = "is the same file as " + same->role;
        // The ending of the role set in DriveFiles is all that tells a log area from an image
        // here, so the two spellings must stay the same.
        if (problem.empty() && file.role.ends_with("logArea")) problem = WhyNotALogArea(file.path);
        if (!problem.empty()) {
            *error = Problem(file, problem);
            return false;
        }
        // Added only after passing, so a second drive with the same image is told it "is the same
        // file as drives[0].image".
        checked.push_back(file);
    }
    return true;
}

}  // namespace sim
