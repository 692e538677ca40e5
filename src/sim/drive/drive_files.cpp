/*
 * Checks the image and log area paths of all drives against the file system and against each
 * other, reading only metadata. Each path given is first described by its resolved name and, if it
 * exists, its device and inode; then the files are judged in configuration order. The first
 * problem found ends the check and becomes the message.
 */
#include "sim/drive/drive_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "sim/drive/vendor_log_area.h"
#include "sim/machine/file_checks.h"

namespace sim {
namespace {

struct NamedFile {
    std::string field;  // "drives[0].image"
    std::string path;
    std::string resolved;  // symbolic links and "." / ".." resolved
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

NamedFile Describe(const std::string& field, const std::string& path) {
    // The path as written stands in for the resolved one when resolving fails; errors land in
    // `ignored` instead of being thrown.
    NamedFile file{field, path, path};
    std::error_code ignored;
    const auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
    if (!resolved.empty()) file.resolved = resolved.string();
    struct stat info {};
    // stat follows symbolic links, so a link and its target get the same device and inode.
    if (::stat(path.c_str(), &info) == 0) {
        file.exists = true;
        file.device = info.st_dev;
        file.inode = info.st_ino;
    }
    return file;
}

bool SameFile(const NamedFile& a, const NamedFile& b) {
    // Device and inode also catch hard links, whose paths differ. A file not yet made has no
    // inode, so names decide then: "a/../b.img" equals "b.img" once resolved.
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

std::string Problem(const NamedFile& file, const std::string& what) {
    return file.field + ": " + NameForMessage(file.path) + ": " + what;
}

// An existing log area is a whole one; any other file named so is not the
// drive's to overwrite.
std::string WhyNotALogArea(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    if (info.st_size == static_cast<off_t>(VendorLogArea::kFileBytes)) return "";
    return "holds " + std::to_string(info.st_size) + " bytes, not a log area of " +
           std::to_string(VendorLogArea::kFileBytes);
}

}  // namespace

bool CheckDriveFiles(const MachineConfig& config, std::string* error) {
    std::vector<NamedFile> files;
    for (size_t i = 0; i < config.drives.size(); ++i) {
        const DriveConfig& drive = config.drives[i];
        const std::string where = "drives[" + std::to_string(i) + "].";
        if (!drive.image.empty()) files.push_back(Describe(where + "image", drive.image));
        if (!drive.logArea.empty()) files.push_back(Describe(where + "logArea", drive.logArea));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const NamedFile& file = files[i];
        std::string problem = WhyNotAFile(file.path);
        // Comparing only with earlier files meets each pair once, and the message can name the
        // field that came first.
        for (size_t earlier = 0; problem.empty() && earlier < i; ++earlier) {
            if (SameFile(file, files[earlier])) problem = "is the same file as " + files[earlier].field;
        }
        if (problem.empty() && file.field.ends_with("logArea")) problem = WhyNotALogArea(file.path);
        if (!problem.empty()) {
            *error = Problem(file, problem);
            return false;
        }
    }
    return true;
}

}  // namespace sim
