// Named failure injections of a simulated drive (DriveConfig.faults).
//
// A fault that lists an LBA in DriveConfig.faultLbas applies only to media
// commands whose sector range holds that LBA; without one it applies to
// every command it concerns.
//
//   busy-forever        BSY never clears, from power-on and after every reset
//   never-ready         BSY clear but DRDY and DSC never set; commands aborted
//   device-fault        DF set with DRDY; commands aborted
//   identify-aborted    IDENTIFY DEVICE is aborted
//   buffer-corrupt      READ BUFFER returns the buffer with one byte changed
//   seek-aborted        SEEK ends with ERR, error register ABRT
//   seek-idnf           SEEK ends with ERR, error register IDNF
//   drq-kept            a data-in phase keeps DRQ set after its last block
//   drq-dropped         a multi-block data-in phase ends, without error,
//                       after its first block
//   err-mid-phase       a multi-block data-in phase ends with ERR after its
//                       first block (UNC at the next sector for media reads)
//   guard-refused       the vendor guard command is aborted
//   sense-aborted       the vendor sense-data read is aborted
//   error-list-aborted  the vendor error-list pages are aborted
//   log-write-refused   the vendor log writes are aborted
//   log-readback-corrupt the vendor log read-back has its last byte changed
//   hardware-error      media commands fail (IDNF) with a hardware sense
//                       (key 4, 15h/01h: mechanical positioning error)
//   command-timeout     media commands hold BSY for 100 s before ending with
//                       ERR (longer than any host time limit)
#pragma once

#include <cstdint>
#include <string>

namespace sim {

enum class Fault : uint8_t {
    BusyForever,
    NeverReady,
    DeviceFault,
    IdentifyAborted,
    BufferCorrupt,
    SeekAborted,
    SeekIdnf,
    DrqKept,
    DrqDropped,
    ErrMidPhase,
    GuardRefused,
    SenseAborted,
    ErrorListAborted,
    LogWriteRefused,
    LogReadbackCorrupt,
    HardwareError,
    CommandTimeout,
    Count
};

// The name of a fault as machine files write it.
const char* FaultName(Fault fault);
// False when `name` names no fault.
bool FaultFromName(const std::string& name, Fault* fault);
// "busy-forever, never-ready, ..." for error messages.
std::string FaultNameList();

}  // namespace sim
