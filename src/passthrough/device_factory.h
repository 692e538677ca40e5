// The machine's factory for positions that name a real drive: each device
// is checked and opened (device_safety.h, opened_device.h) and becomes a
// pass-through drive on the channel.  One factory serves one run: a disk it
// has opened once is refused under another name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "passthrough/device_safety.h"
#include "passthrough/sat_device.h"
#include "sim/drive/device_request.h"

namespace passthrough {

// A real drive the factory opened, for the host to ask after the run (the
// drive lives as long as the machine).
struct OpenedRealDrive {
    int position = 0;
    std::string path;  // as the machine file names it
    const SatDevice* sat = nullptr;
};
using OpenedRealDrives = std::vector<OpenedRealDrive>;

// `opened`, when given, lists each drive opened.
sim::DeviceFactory MakeDeviceFactory(const SystemRoots& roots = {},
                                     std::shared_ptr<OpenedRealDrives> opened = nullptr);

// One line for each opened drive that took no ATA command because it
// refused ATA PASS-THROUGH: "drive 0 (/dev/sdb): does not take ATA
// commands: a USB bridge without ATA pass-through?".
std::vector<std::string> DrivesWithoutAtaCommands(const OpenedRealDrives& opened);

}  // namespace passthrough
