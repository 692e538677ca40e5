// Step 5 of the QUICK TEST: 1000 SEEKs to random LBAs, then 1000 reads of 64
// sectors at random LBAs.
#include "app/talq.h"
#include "drive/shared_types.h"
#include "diag/random_lba.h"
#include "diag/test_layout.h"

using namespace ata;
using namespace diag;

namespace {

constexpr int kOperationsPerHalf = 1000;
constexpr int kOperationsPerCell = 100;

}  // namespace

// One SEEK or one 64-sector READ SECTORS at the next random LBA.  A read of
// an unreadable sector is logged and passes while the log has room.
uint8_t CTalq::RandomOperation(int position, bool read) {
    const uint32_t lba = RandomLba(&randomState, totalSectors);
    const uint8_t count = read ? static_cast<uint8_t>(kRandomReadSectors) : 0;
    LoadTaskFile(0, count, LbaLow(lba), LbaMid(lba), LbaHigh(lba), DeviceForLba(position, lba),
                 read ? kCmdReadSectors : kCmdSeek);
    if (IssueCommand(ChannelOf(position), read ? DataIn : NonData)) return kOpDone;
    if (!read) {
        // A seek that fails is a mechanical problem; nothing is captured.
        errorClass = kErrorClassHardware;
        return kOpFailed;
    }
    records[position].currentStep = kStepSeekTest;
    return ClassifyDeviceError(position) ? kOpLogged : kOpFailed;
}

// One half of the test, painting its ten cells after the 101st, 201st, ...,
// 901st operation and at its end.  A read whose bad sector was logged goes
// straight on with the next operation: neither F10 nor the progress is looked
// at for it, so when it was the 101st, 201st, ... read, the half's later cells
// stay unpainted until the one at its end.
uint8_t CTalq::RandomOperations(int position, bool read) {
    const int firstColumn = read ? kBarReadHalf : kBarSeekHalf;
    int next = kOperationsPerCell;
    int cells = 0;
    for (int i = 0; i < kOperationsPerHalf; ++i) {
        const uint8_t operation = RandomOperation(position, read);
        if (operation == kOpFailed) return kHalfFailed;
        if (operation == kOpLogged) continue;
        if (PollAbortKey()) {
            abortRequested = 1;
            return kHalfAborted;
        }
        if (i == next) {
            PaintProgressCell(firstColumn + cells, kQuickBarRow);
            ++cells;
            next += kOperationsPerCell;
        }
    }
    PaintProgressCell(firstColumn + kCellsPerSegment - 1, kQuickBarRow);
    return kHalfDone;
}

bool CTalq::FundamentalSeekTest(int position) {
    uint8_t seeks = RandomOperations(position, false);
    if (seeks != kHalfDone) return seeks == kHalfAborted;
    if (PollAbortKey()) {
        abortRequested = 1;
        return true;
    }
    return RandomOperations(position, true) != kHalfFailed;
}
