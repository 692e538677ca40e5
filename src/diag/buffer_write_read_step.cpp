// Step 2 of the QUICK TEST: the drive's buffer memory, written and read back
// with three patterns, five times each.
#include <cstring>

#include "app/talq.h"
#include "drive/shared_types.h"
#include "diag/test_layout.h"

using namespace ata;
using namespace diag;

namespace {

constexpr int kPatterns = 3;
constexpr int kPassesPerPattern = 5;
constexpr uint32_t kBlockBytes = ata::kSectorBytes;
constexpr uint8_t kRampLength = 16;  // 00h..0Fh, repeated

// Pattern 0: all 00h; 1: all FFh; 2: the ramp 00h, 01h, ..., 0Fh.
void FillPattern(uint8_t* block, int pattern) {
    for (uint32_t i = 0; i < kBlockBytes; ++i) {
        block[i] = pattern == 0 ? 0x00 : pattern == 1 ? 0xFF : static_cast<uint8_t>(i % kRampLength);
    }
}

}  // namespace

bool CTalq::BufferWriteReadTest(int position) {
    const uint8_t channel = ChannelOf(position);
    const uint8_t device = DeviceNoAddress(position);
    if (!buffersAllocated) return false;  // nothing to write from or read into
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        for (int pass = 0; pass < kPassesPerPattern; ++pass) {
            FillPattern(writeBuffer, pattern);
            LoadTaskFile(0, 1, 0, 0, 0, device, kCmdWriteBuffer);
            if (!IssueCommand(channel, DataOut)) return false;
            LoadTaskFile(0, 1, 0, 0, 0, device, kCmdReadBuffer);
            if (!IssueCommand(channel, DataIn)) return false;
            if (std::memcmp(readBuffer, writeBuffer, kBlockBytes) != 0) {
                errorClass = kErrorClassBufferMismatch;
                return false;
            }
            if (PollAbortKey()) {
                abortRequested = 1;
                return true;
            }
        }
        if (PollAbortKey()) {
            abortRequested = 1;
            return true;
        }
    }
    return true;
}
