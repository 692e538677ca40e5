// Whole small files: sysfs attributes, the kernel command line, the
// launcher's notes beside the results.
#pragma once

#include <string>

namespace live {

// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's contents; false when that failed.
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace live
