// What every flow sets up before it touches a drive: the drive records, and
// the message when memory for them or the transfer buffers is short.
#include <cstring>

#include "app/talq.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kPlainTextAttribute = 0x07;  // light grey on black
inline constexpr char kOutOfMemoryMessage[] = "Insufficient Memory for TALQ program.";

}  // namespace

bool CTalq::AllocateDriveRecords() {
    constexpr size_t kBytes = kDrivePositions * sizeof(DriveRecord);
    void* block = platform::DosAllocate(kBytes);
    if (block == nullptr) return false;
    // DOS hands memory out as it was left; the records start from zero.
    std::memset(block, 0, kBytes);
    records = static_cast<DriveRecord*>(block);
    return true;
}

void CTalq::ShowOutOfMemory() {
    platform::console::SetAttribute(kPlainTextAttribute);
    platform::console::ClearScreen();
    platform::console::ShowCursor();
    platform::DosPrint("%s\n", kOutOfMemoryMessage);
}
