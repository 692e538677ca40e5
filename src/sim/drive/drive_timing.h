// How long a simulated drive holds BSY, in machine time (nanoseconds).
//
// A media command costs a command overhead, a seek when the heads must move
// (track-to-track about 1 ms, full stroke 18 ms, growing with the square root
// of the distance as an accelerating arm does), half a revolution of
// rotational latency after a seek, and the media time of its sectors at the
// zone's rate (linear from the outer to the inner rate over the LBA range).
// Sequential commands find the heads in place and pay no seek.
#pragma once

#include <cstdint>

namespace sim {

struct TimingParameters {
    double outerRateMBps = 120.0;  // MB = 1,000,000 bytes
    double innerRateMBps = 60.0;
    uint64_t commandOverheadNs = 200'000;
    uint64_t trackToTrackNs = 1'000'000;
    uint64_t fullStrokeNs = 18'000'000;
    uint64_t halfRevolutionNs = 4'166'667;  // 7200 rpm
};

class DriveTiming {
public:
    DriveTiming(const TimingParameters& parameters, uint32_t capacity);

    // Overhead and positioning of a command on `count` sectors from `lba`
    // (without their media time); moves the heads to the end of the range.
    uint64_t Access(uint32_t lba, uint32_t count);
    // Access plus the media time of all `count` sectors.
    uint64_t MediaCommand(uint32_t lba, uint32_t count);
    // Time of a SEEK to `lba` (no rotational wait); moves the heads.
    uint64_t Seek(uint32_t lba);
    // Time of one more sector of a multi-block command (its media time).
    uint64_t Sector(uint32_t lba) const;
    uint64_t Overhead() const { return parameters_.commandOverheadNs; }
    uint32_t HeadPosition() const { return head_; }

private:
    uint64_t SeekTime(uint32_t lba) const;

    TimingParameters parameters_;
    uint32_t capacity_;
    uint32_t head_ = 0;
};

}  // namespace sim
