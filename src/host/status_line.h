// The line the terminal shows below the PC screen when it has rows to
// spare: what the host sees of the work on the drives (the position being
// accessed, the last LBA commanded, the rate) and the machine time.
#pragma once

#include <cstdint>
#include <string>

#include "host/command_watch.h"

namespace host {

// The rate over the last second or more of machine time.
class RateMeter {
public:
    // Returns the rate in MB/s (10^6 bytes) as of the latest full window.
    double Update(uint64_t bytes, uint64_t nowNs);

private:
    uint64_t windowBytes_ = 0;
    uint64_t windowStartNs_ = 0;
    double rate_ = 0.0;
};

std::string StatusLineText(const CommandWatch& ports, double rateMBps, uint64_t machineNs);

}  // namespace host
