// The one seam between the pass-through drive and the kernel: a SCSI
// command with its data buffer goes out, the SCSI status, the sense data
// and the time it took come back.  SgIoTransport sends it with the SG_IO
// ioctl; tests put a fake in its place.
#pragma once

#include <cstdint>

namespace passthrough {

enum class DataDirection : uint8_t { None, FromDevice, ToDevice };

constexpr uint32_t kMaxCdbBytes = 16;
constexpr uint32_t kSenseBufferBytes = 64;

struct ScsiRequest {
    uint8_t cdb[kMaxCdbBytes] = {};
    uint8_t cdbLength = 0;
    DataDirection direction = DataDirection::None;
    uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    uint32_t timeoutMs = 0;
};

struct ScsiResult {
    // errno of the ioctl itself; 0 when the request reached the device.
    int systemError = 0;
    uint8_t scsiStatus = 0;     // GOOD 00h, CHECK CONDITION 02h, ...
    uint16_t hostStatus = 0;    // the adapter's verdict (DID_*), 0 when fine
    uint16_t driverStatus = 0;  // the SCSI midlayer's verdict (DRIVER_*)
    uint8_t sense[kSenseBufferBytes] = {};
    uint8_t senseLength = 0;
    // Bytes of the data phase that did not move (the kernel's residual
    // count): a short transfer still ends GOOD.
    uint32_t residual = 0;
    uint64_t elapsedNs = 0;     // wall time the request took
};

constexpr uint8_t kScsiStatusGood = 0x00;
constexpr uint8_t kScsiStatusCheckCondition = 0x02;

class ScsiTransport {
public:
    virtual ~ScsiTransport() = default;
    virtual ScsiResult Execute(const ScsiRequest& request) = 0;
};

// SG_IO on an open file descriptor of /dev/sgN or /dev/sdX (not owned).
class SgIoTransport : public ScsiTransport {
public:
    explicit SgIoTransport(int fd) : fd_(fd) {}
    ScsiResult Execute(const ScsiRequest& request) override;

private:
    int fd_;
};

}  // namespace passthrough
