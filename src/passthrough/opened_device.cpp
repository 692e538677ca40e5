/*
 * Turns a device path into an opened device, or into a one-line reason why not. The path is looked
 * up, checked and claimed before either of two descriptors is opened: first a read-only exclusive
 * one that holds the disk, then a read-write one that carries the commands. Both then belong to
 * the OpenedDevice, which closes them when it is destroyed.
 */
#include "passthrough/opened_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace passthrough {

// sat_ keeps a reference to this object's own transport_, so a memberwise copy would still send
// through the original.
OpenedDevice::OpenedDevice(int fd, int holdFd, std::string path)
    : fd_(fd), holdFd_(holdFd), path_(std::move(path)), transport_(fd), sat_(transport_) {}

OpenedDevice::~OpenedDevice() {
    close(fd_);
    close(holdFd_);
}

std::string DiskClaims::Claim(const DiskNames& names, const std::string& path) {
    // emplace leaves an existing entry alone, so the refusal can quote the first path: with 8:16
    // claimed as /dev/sdb, a later /dev/sg2 of that disk is refused naming /dev/sdb.
    const auto [claimed, isNew] = pathByNumber_.emplace(names.number, path);
    if (isNew) return {};
    return "refused: the same disk (" + names.disk + ") as " + claimed->second +
           ", named before; name each disk once";
}

namespace {

std::string CannotOpen(const std::string& target, const char* purpose) {
    if (errno == EACCES || errno == EPERM)
        return "refused: opening " + target + " " + purpose + " needs root";
    if (errno == EBUSY) {
        return "refused: " + target +
               " is held exclusively by another program (a mount, a volume manager, another TALQ)";
    }
    return target + " cannot be opened: " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<OpenedDevice> OpenCheckedDevice(const std::string& path, const SystemRoots& roots,
                                                DiskClaims* claims, std::string* reason) {
    DeviceNode node;
    DiskNames names;
    if (!StatDeviceNode(path, &node, reason)) return nullptr;
    if (!CheckDeviceSafe(node, roots, &names, reason)) return nullptr;
    *reason = claims->Claim(names, path);
    if (!reason->empty()) return nullptr;
    // An exclusive open of a block device fails while it is mounted or held
    // by the device mapper or RAID, and keeps them off while it is open.
    const std::string disk = node.block ? path : "/dev/" + names.disk;
    const int holdFd = open(disk.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    if (holdFd < 0) {
        *reason = CannotOpen(disk, "to hold it for the run");
        return nullptr;
    }
    const std::string target =
        node.character || names.generic.empty() ? path : "/dev/" + names.generic;
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *reason = CannotOpen(target, "for ATA commands");
        // Closed only after CannotOpen has read errno, which close may overwrite; no OpenedDevice
        // owns holdFd yet.
        close(holdFd);
        return nullptr;
    }
    auto device = std::make_unique<OpenedDevice>(fd, holdFd, target);
    device->Sat().EnableDescriptorSenseFirst();
    return device;
}

}  // namespace passthrough
