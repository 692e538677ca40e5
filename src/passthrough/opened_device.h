// A checked, opened pass-through device: the file, the SG_IO seam on it and
// the ATA layer above.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "passthrough/device_safety.h"
#include "passthrough/sat_device.h"
#include "passthrough/scsi_transport.h"

namespace passthrough {

// The disks one run has opened, by the device number of their block
// device, so that one disk named twice (its /dev/sgN and its /dev/sdX, or
// one name given twice) is refused instead of standing at two positions.
class DiskClaims {
public:
    // Empty when the disk is new to the run (it is then claimed for
    // `path`); otherwise the refusal, naming the first name.
    std::string Claim(const DiskNames& names, const std::string& path);

private:
    std::map<std::string, std::string> pathByNumber_;
};

// A checked device, opened for ATA commands; its disk's block device is
// held open exclusively as long as the object lives, so that nothing can
// mount it while TALQ tests it.
class OpenedDevice {
public:
    OpenedDevice(int fd, int holdFd, std::string path);
    ~OpenedDevice();
    OpenedDevice(const OpenedDevice&) = delete;
    OpenedDevice& operator=(const OpenedDevice&) = delete;

    SatDevice& Sat() { return sat_; }
    const std::string& Path() const { return path_; }

private:
    int fd_;
    int holdFd_;  // the block device, opened with O_EXCL
    std::string path_;
    SgIoTransport transport_;
    SatDevice sat_;
};

// Runs every check of device_safety.h on `path` and refuses a disk the
// run already holds (`claims`); only then holds the disk's block device
// exclusively (refused when someone else holds it: a mount, a volume
// manager) and opens the device for ATA commands (the SCSI generic node of
// the disk when there is one, since only that honours time limits under
// 7 s).  Nothing is sent to the device yet.  Null with a one-line reason
// when refused or when it cannot be opened.
std::unique_ptr<OpenedDevice> OpenCheckedDevice(const std::string& path, const SystemRoots& roots,
                                                DiskClaims* claims, std::string* reason);

}  // namespace passthrough
