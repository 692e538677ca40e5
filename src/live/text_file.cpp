/*
 * Reads and writes whole files as raw bytes.
 */
#include "live/text_file.h"

#include <fstream>
#include <iterator>

namespace live {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, so that an error in writing buffered text shows in the stream's
    // state.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace live
