// Restoration of the bad blocks the last test logged: each sector is
// rewritten with zeros (so that the drive reassigns or refreshes it), read
// back and compared, with the drive's read look-ahead and write cache off so
// that the write really reaches the medium.  Cannot be aborted.
#include <cstring>

#include "app/talq.h"
#include "ata/read_back.h"
#include "drive/shared_types.h"
#include "ui/cells.h"

using namespace ata;
using namespace diag;

namespace {

// The progress dialog.
constexpr int kDialogLeft = 10, kDialogTop = 11, kDialogWidth = 60, kDialogHeight = 6;
constexpr uint8_t kAttrDialogText = 0x70;  // black on light gray
constexpr uint8_t kAttrDialogBar = 0x72;   // green shade on light gray
constexpr uint8_t kAttrSegment = 0x22;     // a restored block's segment
constexpr uint8_t kAttrPleaseWait = 0x74;  // red on light gray
constexpr int kBarRow = 14;
constexpr int kBarColumn = 20;
constexpr int kBarWidth = 40;

// Columns of one block's segment by the number of blocks; 0: no segment.
constexpr int kSegmentWidths[] = {0, 39, 20, 12, 10};

int SegmentWidth(uint8_t blocks) {
    return blocks < sizeof(kSegmentWidths) / sizeof(kSegmentWidths[0]) ? kSegmentWidths[blocks]
                                                                        : 0;
}

}  // namespace

void CTalq::DrawRestoreDialog() {
    DrawDesk(20);
    DrawEmptyStatusBar();
    DrawWindow(kDialogLeft, kDialogTop, kDialogWidth, kDialogHeight, ui::kLightGray, FrameSingle,
               ui::kBlack, 0, 0, nullptr, EdgeNone, 1, ui::kLightGray);
    WriteAt(17, 13, kAttrDialogText, "Currently restoring Bad Blocks in the HDD.....");
    ui::PutRun(kBarColumn, kBarRow, kBarWidth, kShadeChar, kAttrDialogBar);
    WriteAt(17, kBarRow, kAttrDialogText, "0%");
    WriteAt(61, kBarRow, kAttrDialogText, "100%");
    WriteAt(2, 25, kAttrPleaseWait, "Please wait for a moment.");
}

// The blocks of the test just run are the last badBlockCount log entries.
uint8_t CTalq::LastTestBlocks(int position) const {
    const DriveRecord& record = records[position];
    return record.badBlockCount <= record.logCount ? record.badBlockCount : record.logCount;
}

bool CTalq::LoggedBlocksRestorable(int position) const {
    const DriveRecord& record = records[position];
    for (int k = record.logCount - LastTestBlocks(position); k < record.logCount; ++k) {
        if (record.cmdLog[k][kCmdLogUnrestorable]) return false;
    }
    return true;
}

// One logged sector: zeros written, read back and compared.  The address is
// the logged sector's and the device byte that of the position under test,
// whatever device the drive named, so the commands reach the tested drive
// and the sector its command failed on.
bool CTalq::RewriteLoggedBlock(int position, const uint8_t* entry) {
    const uint8_t channel = ChannelOf(position);
    const uint32_t lba = LoggedLba(entry);
    LoadTaskFile(0, 1, LbaLow(lba), LbaMid(lba), LbaHigh(lba), DeviceForLba(position, lba),
                 kCmdReadSectors);
    std::memset(writeBuffer, 0, ata::kSectorBytes);
    TaskFile.command = kCmdWriteSectors;
    if (!IssueCommand(channel, DataOut)) return false;
    ClearForReadBack(*this, ata::kSectorBytes);
    TaskFile.command = kCmdReadSectors;
    if (!IssueCommand(channel, DataIn)) return false;
    return CompareBuffers(0, 0, ata::kSectorBytes) == 0;
}

bool CTalq::RestoreBadBlocks(int position) {
    DriveRecord& record = records[position];
    DrawRestoreDialog();
    if (!buffersAllocated) return false;
    // A block logged without a sector its command could have failed on is
    // never offered; should one be asked for all the same, nothing is written.
    if (!LoggedBlocksRestorable(position)) return false;
    if (!SetFeatures(position, kFeatureDisableReadAhead, 0)) return false;
    if (!SetFeatures(position, kFeatureDisableWriteCache, 0)) return false;

    const uint8_t blocks = LastTestBlocks(position);
    const int width = SegmentWidth(blocks);
    for (uint8_t k = 0; k < blocks; ++k) {
        uint8_t* entry = record.regLog[record.logCount - blocks + k];
        if (!RewriteLoggedBlock(position, entry)) return false;
        if (width > 0) ui::PutRun(kBarColumn + k * width, kBarRow, width, ' ', kAttrSegment);
        entry[kRegLogRestored] = 1;
    }

    if (!SetFeatures(position, kFeatureEnableReadAhead, 0)) return false;
    return SetFeatures(position, kFeatureEnableWriteCache, 0);
}
