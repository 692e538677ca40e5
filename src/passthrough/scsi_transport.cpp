/*
 * Sends one SCSI command through the blocking SG_IO ioctl and reports how it ended. Execute only
 * copies the kernel's verdicts and times the call; SatDevice judges them.
 */
#include "passthrough/scsi_transport.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>

namespace passthrough {
namespace {

int SgDirection(DataDirection direction) {
    switch (direction) {
        case DataDirection::FromDevice: return SG_DXFER_FROM_DEV;
        case DataDirection::ToDevice: return SG_DXFER_TO_DEV;
        case DataDirection::None: break;
    }
    return SG_DXFER_NONE;
}

}  // namespace

ScsiResult SgIoTransport::Execute(const ScsiRequest& request) {
    ScsiResult result;
    sg_io_hdr_t header{};
    header.interface_id = 'S';
    header.cmd_len = request.cdbLength;
    header.cmdp = const_cast<uint8_t*>(request.cdb);
    header.dxfer_direction = SgDirection(request.direction);
    header.dxferp = request.data;
    header.dxfer_len = request.dataLength;
    header.sbp = result.sense;
    header.mx_sb_len = sizeof(result.sense);
    header.timeout = request.timeoutMs;
    // SatDevice tells a time-out from other failures by this duration, so it comes from a clock
    // that wall-time changes cannot move.
    const auto start = std::chrono::steady_clock::now();
    const int rc = ioctl(fd_, SG_IO, &header);
    // Saved at once, since the calls that follow may change errno.
    const int savedErrno = errno;
    result.elapsedNs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count());
    // When the ioctl itself fails, the header holds no verdict to copy; only the error and the
    // elapsed time are set.
    if (rc < 0) {
        result.systemError = savedErrno;
        return result;
    }
    result.scsiStatus = header.status;
    result.hostStatus = header.host_status;
    result.driverStatus = header.driver_status;
    result.senseLength = header.sb_len_wr;
    // resid is signed: 64 means 64 bytes did not arrive, while a bare cast would turn -1 into
    // 4294967295.
    result.residual = header.resid > 0 ? static_cast<uint32_t>(header.resid) : 0;
    return result;
}

}  // namespace passthrough
