// The guard, sense-data and SET FEATURES commands.
#include "drive/drive_registers.h"
#include "drive/drv_info.h"

bool CDrvInfo::UnlockVendorCommands(int position) {
    LoadTaskFile(drive::kGuardBytes[0], drive::kGuardBytes[1], drive::kGuardBytes[2],
                 drive::kGuardBytes[3], drive::kGuardBytes[4], drive::DeviceSelect(position),
                 drive::kCmdUnlockVendor);
    return IssueCommand(drive::ChannelOf(position), NonData);
}

// The sense read needs no guard.  Its sector count register is 0, so the
// length is given explicitly.
bool CDrvInfo::ReadSenseData(int position) {
    LoadTaskFile(0x00, 0x00, 0x00, 0x00, 0x00, drive::DeviceSelect(position),
                 drive::kCmdReadSenseData);
    explicitCountMode = true;
    explicitCount = drive::kSenseSectors;
    const bool ok = IssueCommand(drive::ChannelOf(position), DataIn);
    explicitCountMode = false;
    return ok;
}

bool CDrvInfo::SetFeatures(int position, uint8_t code, uint8_t value) {
    LoadTaskFile(code, value, drive::kSetFeaturesLbaLow, 0x00, 0x00,
                 drive::DeviceSelect(position), drive::kCmdSetFeatures);
    return IssueCommand(drive::ChannelOf(position), NonData);
}
