// One legacy ATA channel as the ports see it: the command block registers
// (base + 0..7) shared by master and slave, and the control block register
// (alternate status / device control).
#pragma once

#include <cstdint>

#include "sim/clock.h"
#include "sim/machine_config.h"

namespace sim {

class AtaChannel {
public:
    // `master` and `slave` may be null (no drive at that position).
    AtaChannel(Clock& clock, const DriveConfig* master, const DriveConfig* slave);
    ~AtaChannel();
    AtaChannel(const AtaChannel&) = delete;
    AtaChannel& operator=(const AtaChannel&) = delete;

    // offset 0 is the data register (16 bits), 1..7 the byte registers.
    uint8_t ReadRegister(uint8_t offset);
    void WriteRegister(uint8_t offset, uint8_t value);
    uint16_t ReadData();
    void WriteData(uint16_t value);
    uint8_t ReadAlternateStatus();
    void WriteDeviceControl(uint8_t value);

private:
    Clock& clock_;
};

}  // namespace sim
