#include "passthrough/opened_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace passthrough {

OpenedDevice::OpenedDevice(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), transport_(fd), sat_(transport_) {}

OpenedDevice::~OpenedDevice() { close(fd_); }

std::unique_ptr<OpenedDevice> OpenCheckedDevice(const std::string& path, const SystemRoots& roots,
                                                std::string* reason) {
    DeviceNode node;
    DiskNames names;
    if (!StatDeviceNode(path, &node, reason)) return nullptr;
    if (!CheckDeviceSafe(node, roots, &names, reason)) return nullptr;
    const std::string target =
        node.character || names.generic.empty() ? path : "/dev/" + names.generic;
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const bool denied = errno == EACCES || errno == EPERM;
        *reason = denied ? "refused: opening " + target + " for ATA commands needs root"
                         : target + " cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    auto device = std::make_unique<OpenedDevice>(fd, target);
    device->Sat().EnableDescriptorSenseFirst();
    return device;
}

}  // namespace passthrough
