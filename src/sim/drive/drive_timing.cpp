/*
 * Computes busy times from sector addresses and a remembered head position. Access and Seek read
 * that position and then move it, so their results depend on the order of calls; Sector does not
 * use it.
 */
#include "sim/drive/drive_timing.h"

#include <cmath>

namespace sim {

// A capacity of 0 becomes 1, because it is a divisor below and `capacity_ - 1` must not wrap.
DriveTiming::DriveTiming(const TimingParameters& parameters, uint32_t capacity)
    : parameters_(parameters), capacity_(capacity == 0 ? 1 : capacity) {}

uint64_t DriveTiming::SeekTime(uint32_t lba) const {
    if (lba == head_) return 0;
    const double distance = lba > head_ ? lba - head_ : head_ - lba;
    const double fraction = distance / capacity_;
    // With the default parameters a quarter of the stroke takes 1 ms + 17 ms * 0.5 = 9.5 ms.
    const double span = static_cast<double>(parameters_.fullStrokeNs - parameters_.trackToTrackNs);
    return parameters_.trackToTrackNs + static_cast<uint64_t>(span * std::sqrt(fraction));
}

uint64_t DriveTiming::Sector(uint32_t lba) const {
    const double position = static_cast<double>(lba) / capacity_;
    const double rate = parameters_.outerRateMBps -
                        (parameters_.outerRateMBps - parameters_.innerRateMBps) * position;
    return static_cast<uint64_t>(512.0 * 1000.0 / rate);  // bytes / (MB/s) in ns
}

uint64_t DriveTiming::Access(uint32_t lba, uint32_t count) {
    uint64_t time = parameters_.commandOverheadNs;
    const uint64_t seek = SeekTime(lba);
    if (seek > 0) time += seek + parameters_.halfRevolutionNs;
    // The sum is 64 bits wide so that it cannot wrap; a range reaching the end of the drive leaves
    // the heads on the last sector.
    const uint64_t end = static_cast<uint64_t>(lba) + count;
    head_ = end >= capacity_ ? capacity_ - 1 : static_cast<uint32_t>(end);
    return time;
}

uint64_t DriveTiming::MediaCommand(uint32_t lba, uint32_t count) {
    const uint64_t media = Sector(lba) * count;
    return Access(lba, count) + media;
}

uint64_t DriveTiming::Seek(uint32_t lba) {
    const uint64_t time = parameters_.commandOverheadNs + SeekTime(lba);
    head_ = lba;
    return time;
}

}  // namespace sim
