// Before a read-back that is compared with the write buffer: the first
// `count` bytes of the read buffer become the opposite of what was written.
// A read that brings no data (a phase the drive ends early, a transfer that
// moved nothing) leaves them so, and a stale buffer (an earlier read-back of
// the same data) can never compare equal.
#pragma once

#include <cstdint>

#include "ata/ata.h"

inline void ClearForReadBack(CAta& ata, uint32_t count) {
    if (!ata.buffersAllocated) return;
    for (uint32_t k = 0; k < count && k < ata.readBufferSize && k < ata.writeBufferSize; ++k) {
        ata.readBuffer[k] = static_cast<uint8_t>(~ata.writeBuffer[k]);
    }
}
