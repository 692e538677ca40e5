#include "passthrough/device_factory.h"

#include <memory>

#include "passthrough/opened_device.h"
#include "passthrough/passthrough_drive.h"

namespace passthrough {
namespace {

// The drive together with the open device it talks to.
class OpenedDrive final : public PassthroughDrive {
public:
    OpenedDrive(const sim::DeviceRequest& request, std::unique_ptr<OpenedDevice> device)
        : PassthroughDrive(*request.clock, device->Sat(), request.label, request.violations),
          device_(std::move(device)) {}

private:
    std::unique_ptr<OpenedDevice> device_;
};

}  // namespace

sim::DeviceFactory MakeDeviceFactory(const SystemRoots& roots) {
    return [roots](const sim::DeviceRequest& request,
                   std::string* error) -> std::unique_ptr<sim::ChannelDevice> {
        std::unique_ptr<OpenedDevice> device = OpenCheckedDevice(request.path, roots, error);
        if (!device) return nullptr;
        return std::make_unique<OpenedDrive>(request, std::move(device));
    };
}

}  // namespace passthrough
