// The faults of a drive in a machine file: names of the fault table and
// rules stated directly (drive_faults.h).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "sim/load/field_reader.h"
#include "sim/pc/machine_config.h"

namespace sim {

// Reads `faults` and `faultLbas` of the drive object at `where`; the drive's
// `sectors` must be read already.
void ReadFaults(Reader& r, const nlohmann::json& drive, const std::string& where, DriveConfig* out);

}  // namespace sim
