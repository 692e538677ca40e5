// The result record read back from a real drive, with the commands the
// program itself uses to read it back and nothing else: IDENTIFY DEVICE
// (to know the drive as the program would), then for a drive the program
// tests either C2h with the log-area selector (the extended record) or FBh
// and FCh at the location the sense sector gives (the compact record).  No
// vendor command reaches a drive the program would not test (another
// supplier's, an unsupported model), and nothing is written.
//
// The drive sits at position 0 of a one-drive PC whose channel carries the
// commands to the device (the device factory opens it after the same
// safety checks talq makes), so the system's own drive services issue them.
#pragma once

#include <string>

#include "passthrough/device_factory.h"
#include "record/result_record.h"
#include "sim/drive/device_request.h"

namespace readback {

enum class DriveRead {
    Decoded,     // `record` holds the record
    Refused,     // the device was refused or is not a drive the program tests
    NoReadBack,  // the drive refused a read-back command
    NotARecord,  // the drive answered, but what it holds is no record TALQ wrote
};

struct DriveRecordRead {
    DriveRead outcome = DriveRead::Refused;
    record::ResultRecord record;
    std::string message;  // why not, one line (without the device's name)
};

// `opened` is the list the factory fills, to tell a device without ATA
// pass-through from an empty one; may be null.
DriveRecordRead ReadRecordFromDrive(const std::string& path, const sim::DeviceFactory& factory,
                                    const passthrough::OpenedRealDrives* opened);

}  // namespace readback
