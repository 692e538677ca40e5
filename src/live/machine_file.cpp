/*
 * Writes the chosen disks as one line of JSON; empty positions are skipped, so an entry carries
 * its position number rather than relying on order.
 */
#include "live/machine_file.h"

#include <nlohmann/json.hpp>

namespace live {

std::string MachineFile(const DriveChoice& choice) {
    nlohmann::json drives = nlohmann::json::array();
    for (int position = 0; position < kPositions; ++position) {
        if (!choice.positions[position]) continue;
        drives.push_back({{"position", position}, {"device", "/dev/" + choice.positions[position]->name}});
    }
    return nlohmann::json{{"drives", drives}}.dump() + "\n";
}

}  // namespace live
