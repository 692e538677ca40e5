// The guard, sense-data and SET FEATURES commands.
#include "drive/shared_types.h"
#include "drive/drv_info.h"

bool CDrvInfo::UnlockVendorCommands(int position) {
    LoadTaskFile(ata::kGuardBytes[0], ata::kGuardBytes[1], ata::kGuardBytes[2],
                 ata::kGuardBytes[3], ata::kGuardBytes[4], DeviceNoAddress(position),
                 ata::kCmdUnlockVendor);
    return IssueCommand(ChannelOf(position), NonData);
}

// The sense read needs no guard.  Its sector count register is 0, so the
// length is given explicitly.
bool CDrvInfo::ReadSenseData(int position) {
    LoadTaskFile(0x00, 0x00, 0x00, 0x00, 0x00, DeviceNoAddress(position),
                 ata::kCmdReadSenseData);
    explicitCountMode = true;
    explicitCount = ata::kSenseSectors;
    const bool ok = IssueCommand(ChannelOf(position), DataIn);
    explicitCountMode = false;
    return ok;
}

bool CDrvInfo::SetFeatures(int position, uint8_t code, uint8_t value) {
    LoadTaskFile(code, value, ata::kSetFeaturesLbaLow, 0x00, 0x00,
                 DeviceNoAddress(position), ata::kCmdSetFeatures);
    return IssueCommand(ChannelOf(position), NonData);
}
