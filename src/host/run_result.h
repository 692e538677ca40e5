// TALQ_RESULT: after the run, a JSON summary of every tested drive for
// scripts, gathered from what the host sees: the drives and their log areas,
// the commands on the ATA ports, and the screens.  The field names are
// listed in the README.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/output_file.h"
#include "host/port_watch.h"
#include "host/screen_watch.h"

namespace host {

struct RunFacts {
    std::vector<std::string> arguments;
    int exitStatus = 0;
};

nlohmann::ordered_json RunResultJson(sim::Machine& machine, const PortWatch& ports,
                                     const ScreenWatch& screens, const RunFacts& facts);

// The two suffix characters the program appends to a drive's codes: the
// eleventh character of the model text and one digit of the sum of the
// last three characters of the serial number, both as IDENTIFY gives them
// (blank-padded to 40 and 20 characters).
std::string CodeSuffix(const std::string& model, const std::string& serial);

// The result file, opened (emptied) before the run so that a path that
// cannot be written stops the run before anything is touched.
constexpr const char* kResultVariable = "TALQ_RESULT";

class ResultFile {
public:
    // False with one line naming the file and the reason in `error`.
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return file_.IsOpen(); }
    // Writes the summary and closes the file; false with the reason in
    // `error` when the file refused it.
    bool Write(const nlohmann::ordered_json& result, std::string* error);

private:
    OutputFile file_;
};

}  // namespace host
