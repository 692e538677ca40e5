// The machine's factory for positions that name a real drive: each device
// is checked and opened (device_safety.h, opened_device.h) and becomes a
// pass-through drive on the channel.
#pragma once

#include "passthrough/device_safety.h"
#include "sim/pc/machine.h"

namespace passthrough {

sim::DeviceFactory MakeDeviceFactory(const SystemRoots& roots = {});

}  // namespace passthrough
