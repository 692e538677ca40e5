/*
 * Turns a request for a real drive into a channel device: the path is checked and opened, the open
 * device is noted in `opened` and then handed to the drive that owns it. After the run the same
 * list tells which drives refused ATA commands.
 */
#include "passthrough/device_factory.h"

#include <memory>

#include "passthrough/opened_device.h"
#include "passthrough/passthrough_drive.h"
#include "sim/core/file_checks.h"

namespace passthrough {
namespace {

// The drive together with the open device it talks to.
class OpenedDrive final : public PassthroughDrive {
public:
    // The base is built before the member, so device->Sat() is read while `device` still holds the
    // object.
    OpenedDrive(const sim::DeviceRequest& request, std::unique_ptr<OpenedDevice> device)
        : PassthroughDrive(*request.clock, device->Sat(), request.label, request.violations),
          device_(std::move(device)) {}

private:
    std::unique_ptr<OpenedDevice> device_;
};

}  // namespace

sim::DeviceFactory MakeDeviceFactory(const SystemRoots& roots,
                                     std::shared_ptr<OpenedRealDrives> opened) {
    // Shared, so that copies of the lambda work on one set of claims.
    auto claims = std::make_shared<DiskClaims>();
    return [roots, claims, opened](const sim::DeviceRequest& request,
                                   std::string* error) -> std::unique_ptr<sim::ChannelDevice> {
        std::unique_ptr<OpenedDevice> device =
            OpenCheckedDevice(request.path, roots, claims.get(), error);
        if (!device) return nullptr;
        // Noted before the move below empties `device`.
        if (opened) opened->push_back({request.position, request.path, &device->Sat()});
        return std::make_unique<OpenedDrive>(request, std::move(device));
    };
}

// Reads through the stored pointers, so the drives must still exist when this is called.
std::vector<std::string> DrivesWithoutAtaCommands(const OpenedRealDrives& opened) {
    std::vector<std::string> lines;
    for (const OpenedRealDrive& drive : opened) {
        if (!drive.sat->RefusesAtaCommands()) continue;
        lines.push_back("drive " + std::to_string(drive.position) + " (" +
                        sim::NameForMessage(drive.path) +
                        "): does not take ATA commands: a USB bridge without ATA pass-through?");
    }
    return lines;
}

}  // namespace passthrough
