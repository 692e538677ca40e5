/*
 * Formats the host's local time and puts it into the machine configuration when the run is in real
 * time or a drive names a device.
 */
#include "host/host_clock.h"

#include <ctime>

namespace host {
namespace {

constexpr int kFirstRtcYear = 1980;
constexpr int kLastRtcYear = 2099;
constexpr int kTmYearBase = 1900;

bool NamesADevice(const sim::MachineConfig& config) {
    for (const sim::DriveConfig& drive : config.drives) {
        if (!drive.device.empty()) return true;
    }
    return false;
}

}  // namespace

std::string HostLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return "";
    const int year = local.tm_year + kTmYearBase;
    if (year < kFirstRtcYear || year > kLastRtcYear) return "";
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0 ? "" : text;
}

void ChooseStartTime(sim::MachineConfig* config) {
    if (config->startTimeGiven || !(config->realTime || NamesADevice(*config))) return;
    const std::string now = HostLocalTime();
    // An empty text means the conversion failed or the year is outside 1980..2099; the configured
    // start then stays.
    if (!now.empty()) config->startTime = now;
}

}  // namespace host
