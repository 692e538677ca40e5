/*
 * Builds the name of a run's folder from the local time and a serial reduced to characters that
 * fit in one path component.
 */
#include "live/result_folder.h"

#include <cctype>

namespace live {
namespace {

constexpr size_t kSerialLength = 40;

std::string SafeSerial(const std::string& serial) {
    std::string safe;
    for (char c : serial) {
        if (safe.size() == kSerialLength || c == '\n') break;
        bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-';
        safe += plain ? c : '_';
    }
    while (!safe.empty() && safe.back() == '_') safe.pop_back();
    while (!safe.empty() && safe.front() == '_') safe.erase(0, 1);
    // A serial of nothing but marks, such as "..", becomes "__", is trimmed to nothing and ends as
    // "unknown".
    return safe.empty() ? "unknown" : safe;
}

}  // namespace

std::string ResultFolderName(const std::tm& localTime, const std::string& dmiSerial) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &localTime);
    return std::string(stamp) + "_" + SafeSerial(dmiSerial);
}

}  // namespace live
