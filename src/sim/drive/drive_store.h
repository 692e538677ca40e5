// What a simulated drive keeps across commands: its description, its media,
// where its heads are, its settings, its sector buffer, the sense of its
// last error and its vendor state.  The command handlers work on it; tests
// and tools look into it (the media, the image, the log area, the sense).
#pragma once

#include <array>
#include <cstdint>

#include "sim/drive/drive_config.h"
#include "sim/drive/drive_faults.h"
#include "sim/drive/drive_timing.h"
#include "sim/drive/identify_data.h"
#include "sim/drive/media_store.h"
#include "sim/drive/vendor_state.h"

namespace sim {

class DriveStore {
public:
    explicit DriveStore(const DriveConfig& config);
    DriveStore(const DriveStore&) = delete;
    DriveStore& operator=(const DriveStore&) = delete;

    const DriveConfig& Config() const { return config_; }
    const DriveBehaviour& Behaviour() const { return config_.behaviour; }
    uint32_t Capacity() const { return config_.sectors; }

    MediaStore& Media() { return media_; }
    const MediaStore& Media() const { return media_; }
    bool Readable(uint32_t lba) const { return media_.Readable(lba); }
    void ReadSector(uint32_t lba, uint8_t* data) const { media_.Read(lba, data); }
    const DiskImage& Image() const { return media_.Image(); }

    DriveTiming& Timing() { return timing_; }
    IdentifySettings& Settings() { return settings_; }
    std::array<uint8_t, 512>& Buffer() { return buffer_; }
    VendorState& Vendor() { return vendor_; }
    const VendorState& Vendor() const { return vendor_; }

    const Sense& LastSense() const { return lastSense_; }
    void SetSense(const Sense& sense) { lastSense_ = sense; }
    // The sense data have been read by the host: a drive that clears them
    // as a SCSI-style sense is cleared forgets them now.
    void SenseRead();

private:
    DriveConfig config_;
    MediaStore media_;
    DriveTiming timing_;
    IdentifySettings settings_;
    std::array<uint8_t, 512> buffer_{};
    Sense lastSense_;
    VendorState vendor_;
};

}  // namespace sim
