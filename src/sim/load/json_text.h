// The JSON front of the machine-file loader: one meaning for every text it
// accepts.  Refused, with a one-line reason: a NUL byte, a key given twice
// in one object (named by its path, "drives[1].sectors"), a number no
// double holds (1e400), and anything that is not JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace sim {

bool ParseJsonText(const std::string& text, nlohmann::json* out, std::string* error);

}  // namespace sim
