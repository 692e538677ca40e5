// The QUICK TEST branch of the interactive flow for a supported drive.
#include "app/talq.h"
#include "drive/shared_types.h"
#include "platform/platform.h"

using namespace ata;
using namespace diag;

bool CTalq::RunQuickTestBranch(int position) {
    // Select the device on its channel before anything is sent to it.
    platform::OutByte(ata::CommandPort(ChannelOf(position), ata::kRegDevice), DeviceBit(position));
    ClearTimes(position);
    ResetBadBlocks(position);
    records[position].tested = 1;
    // So that CIdent describes this drive (capacity, family) during the test;
    // a drive that fails here is still tested, and its steps then fail.
    IdentifyAndParse(position);
    // The caller hands the result to the outcome dialogs.
    return RunQuickTest(position);
}
