/*
 * Produces the text of the status line and the transfer rate shown in it. RateMeter keeps the last
 * rate between calls and recomputes it once a full window of machine time has passed;
 * StatusLineText only formats what it is given.
 */
#include "host/status_line.h"

#include <cstdio>

#include "sim/core/clock.h"

namespace host {
namespace {

constexpr const char* kPositionNames[] = {"primary master", "primary slave", "secondary master",
                                          "secondary slave"};
constexpr uint64_t kRateWindowNs = sim::kNsPerSecond;
constexpr double kBytesPerMB = 1e6;

}  // namespace

// `bytes` is a running total, not an increment, and must not decrease, or the unsigned difference
// wraps. With 50,000,000 more bytes after 2 s the rate becomes 25.0; before the first window ends
// it is 0.
double RateMeter::Update(uint64_t bytes, uint64_t nowNs) {
    if (nowNs < windowStartNs_ + kRateWindowNs) return rate_;
    const double seconds = static_cast<double>(nowNs - windowStartNs_) / sim::kNsPerSecond;
    rate_ = static_cast<double>(bytes - windowBytes_) / kBytesPerMB / seconds;
    windowBytes_ = bytes;
    windowStartNs_ = nowNs;
    return rate_;
}

std::string StatusLineText(const CommandWatch& ports, double rateMBps, uint64_t machineNs) {
    // 3725 seconds come out as 1:02:05; hours keep counting past 24.
    const uint64_t seconds = machineNs / sim::kNsPerSecond;
    char time[32];
    std::snprintf(time, sizeof time, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    const int position = ports.LastPosition();
    if (position < 0) return std::string(" no drive accessed yet   machine time ") + time;
    char line[160];
    std::snprintf(line, sizeof line, " drive %d (%s)   LBA %u   %.1f MB/s   machine time %s", position,
                  kPositionNames[position], ports.LastLba(), rateMBps, time);
    return line;
}

}  // namespace host
