/*
 * Sets up a drive's lasting state from its description, and resets the last sense after a read
 * unless the drive is described as keeping it.
 */
#include "sim/drive/drive_store.h"

namespace sim {

DriveStore::DriveStore(const DriveConfig& config)
    : config_(config),
      media_(config.image, config.sectors, config.badSectors),
      timing_(TimingParameters{config.outerRateMBps, config.innerRateMBps}, config.sectors) {
    settings_.smartEnabled = config.smart.supported;
    vendor_.Configure(config);
}

void DriveStore::SenseRead() {
    if (!config_.behaviour.senseKeptAfterRead) lastSense_ = kSenseNone;
}

}  // namespace sim
