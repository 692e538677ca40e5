// The register names a device behind the channel answers with are the
// simulated drive's (one table written from the ATA standard); this header
// adds only what the pass-through drive needs on top: the vendor page
// selectors of C2h and the lengths they transfer.
#pragma once

#include <cstdint>

#include "sim/drive/ata_registers.h"

namespace passthrough {

using namespace sim::ata;

// Vendor page selectors of C2h (features) and their lengths.
constexpr uint8_t kPageErrorList = 0x0F;
constexpr uint8_t kPageErrorList31 = 0x31;
constexpr uint8_t kPageErrorList32 = 0x32;
constexpr uint8_t kPageLogArea = 0xA0;
constexpr uint32_t kErrorListSectors = 8;
constexpr uint32_t kLogAreaSectors = 2;

}  // namespace passthrough
