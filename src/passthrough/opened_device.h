// A checked, opened pass-through device: the file, the SG_IO seam on it and
// the ATA layer above.
#pragma once

#include <memory>
#include <string>

#include "passthrough/device_safety.h"
#include "passthrough/sat_device.h"
#include "passthrough/scsi_transport.h"

namespace passthrough {

class OpenedDevice {
public:
    OpenedDevice(int fd, std::string path);
    ~OpenedDevice();
    OpenedDevice(const OpenedDevice&) = delete;
    OpenedDevice& operator=(const OpenedDevice&) = delete;

    SatDevice& Sat() { return sat_; }
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
    SgIoTransport transport_;
    SatDevice sat_;
};

// Runs every check of device_safety.h on `path`; only then opens it (the
// SCSI generic node of the disk when there is one, since only that honours
// time limits under 7 s).  Nothing is sent to the device yet.  Null with a
// one-line reason when refused or when it cannot be opened.
std::unique_ptr<OpenedDevice> OpenCheckedDevice(const std::string& path, const SystemRoots& roots,
                                                std::string* reason);

}  // namespace passthrough
