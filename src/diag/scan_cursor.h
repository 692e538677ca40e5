// Where a read-verify scan stands: the next LBA, the sector count of the next
// command, and whether that command is the last one.  The three scans share
// this bookkeeping; what they add (their range, polling and progress) stays
// in the scans.
#pragma once

#include <cstdint>

#include "drive/shared_types.h"

namespace diag {

struct ScanCursor {
    uint32_t total = 0;   // sectors of the drive (T); no command passes T - 1
    uint32_t lba = 0;
    uint16_t count = ata::kCountZeroSectors;
    bool lastCommand = false;
    bool done = false;

    // Starts at `start`.  A drive smaller than one full command starts with a
    // shortened one, so that the first command already ends at T - 1.
    void Begin(uint32_t drive, uint32_t start) {
        total = drive;
        lba = start;
        count = ata::kCountZeroSectors;
        lastCommand = false;
        done = false;
        ShortenAtEnd();
    }

    // The command succeeded: move behind it.
    void Advance() {
        lba += count;
        ShortenAtEnd();
    }

    // A bad sector at `failing` was logged: go on at the next sector.  False
    // when it was the drive's last sector, so nothing is left to read.
    bool SkipBadSector(uint32_t failing) {
        if (failing >= total - 1 || total == 0) {
            lba = total;
            return false;
        }
        lba = failing + 1;
        if (done) {
            // The failing command was meant to be the last: one more
            // command, shortened to end at T - 1, finishes the range.
            done = false;
            count = ata::kCountZeroSectors;
            lastCommand = false;
        }
        ShortenAtEnd();
        return true;
    }

    // A failure was logged without a sector the drive could have failed on:
    // none of the command's sectors is known to be bad, and none is read
    // again; the scan goes on right after them.  False when they were the
    // drive's last.
    bool SkipCommand() {
        lba += count;
        if (lba >= total) return false;
        ShortenAtEnd();
        return true;
    }

    // Nothing is left to read (a drive of 0 sectors, or the end was reached).
    bool Exhausted() const { return count == 0; }

    // When the next command would reach or pass the end, it becomes the last
    // one and ends exactly at T - 1.
    void ShortenAtEnd() {
        if (static_cast<uint64_t>(lba) + count >= total) {
            count = static_cast<uint16_t>(lba < total ? total - lba : 0);
            lastCommand = true;
        }
    }
};

}  // namespace diag
