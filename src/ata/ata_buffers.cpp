// The two transfer buffers shared by every data command.
#include <cstring>

#include "ata/ata.h"
#include "platform/platform.h"

// Allocating again first releases the old pair; when the second buffer cannot
// be had, the first is released too, so a failure leaves nothing held.
bool CAta::AllocateBuffers(uint32_t readSize, uint32_t writeSize) {
    FreeBuffers();
    readBuffer = static_cast<uint8_t*>(platform::DosAllocate(readSize));
    if (readBuffer == nullptr) {
        return false;
    }
    std::memset(readBuffer, 0, readSize);
    readBufferSize = readSize;
    writeBuffer = static_cast<uint8_t*>(platform::DosAllocate(writeSize));
    if (writeBuffer == nullptr) {
        FreeBuffers();
        return false;
    }
    std::memset(writeBuffer, 0, writeSize);
    writeBufferSize = writeSize;
    buffersAllocated = true;
    return true;
}

void CAta::FreeBuffers() {
    if (readBuffer != nullptr) {
        platform::DosRelease(readBuffer);
    }
    if (writeBuffer != nullptr) {
        platform::DosRelease(writeBuffer);
    }
    readBuffer = nullptr;
    writeBuffer = nullptr;
    readBufferSize = 0;
    writeBufferSize = 0;
    buffersAllocated = false;
}

// A position outside either buffer cannot be compared and counts as a
// difference, so a comparison that could not be made never reads as equal.
uint32_t CAta::CompareBuffers(uint32_t readOffset, uint32_t writeOffset, uint32_t count) const {
    uint32_t differences = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint64_t r = static_cast<uint64_t>(readOffset) + k;
        uint64_t w = static_cast<uint64_t>(writeOffset) + k;
        if (!buffersAllocated || r >= readBufferSize || w >= writeBufferSize ||
            readBuffer[r] != writeBuffer[w]) {
            ++differences;
        }
    }
    return differences;
}
