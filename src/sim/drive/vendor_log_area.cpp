#include "sim/drive/vendor_log_area.h"

#include <fstream>

namespace sim {

void VendorLogArea::Open(const std::string& path) {
    path_ = path;
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // a drive whose log was never written
    in.read(reinterpret_cast<char*>(extended_.data()), kExtendedBytes);
    in.read(reinterpret_cast<char*>(compact_.data()), kCompactBytes);
}

bool VendorLogArea::Save() const {
    if (path_.empty()) return true;
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(extended_.data()), kExtendedBytes);
    out.write(reinterpret_cast<const char*>(compact_.data()), kCompactBytes);
    return static_cast<bool>(out);
}

}  // namespace sim
