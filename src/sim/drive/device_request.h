// How a machine asks its host for a device the simulator does not make:
// where a position names a real drive (DriveConfig::device), the host opens
// it and hands back the device side of the register protocol.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/core/clock.h"
#include "sim/drive/channel_device.h"

namespace sim {

struct DeviceRequest {
    int position = 0;
    std::string path;                                // as the machine file names it
    Clock* clock = nullptr;                          // the machine clock
    std::string label;                               // "primary master" ...
    std::vector<std::string>* violations = nullptr;  // the channel's protocol log
};
// Null with a one-line reason in `error` when the device cannot be used.
using DeviceFactory =
    std::function<std::unique_ptr<ChannelDevice>(const DeviceRequest& request, std::string* error)>;

}  // namespace sim
