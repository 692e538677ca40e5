// TALQ_RESULT: after the run, a JSON summary of every position the run
// touched, for scripts, gathered the same way for a simulated drive and a
// real one: from what crossed the channels (the commands, the drive's
// IDENTIFY answer, the record it was sent, the sectors written) and from
// the screens.  The fields and the format version are listed in the README.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/command_watch.h"
#include "host/output_file.h"
#include "host/screen_watch.h"

namespace host {

// The result file's format; a script checks it before it reads the rest.
constexpr int kResultFormat = 2;

constexpr int kPositions = 4;  // two channels of two drives

struct RunFacts {
    std::vector<std::string> arguments;
    int exitStatus = 0;
    // The real drive each position names (empty: simulated, or none).
    std::array<std::string, kPositions> devices;
    // Why the host kept a position from the program ("no ATA pass-through",
    // "refused"); empty: it did not.
    std::array<std::string, kPositions> hostReasons;
    // The line that refused the run before the program started; empty when
    // it ran.
    std::string refused;
};

nlohmann::ordered_json RunResultJson(const CommandWatch& commands, const ScreenWatch& screens,
                                     const RunFacts& facts);

// The result of a run refused before the program started: the positions
// the machine names (`named`), each "refused", and the line.
nlohmann::ordered_json RefusedResultJson(const std::vector<int>& named, const RunFacts& facts);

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
    // The same for the result of a run (RunResultJson) and of a refused one
    // (RefusedResultJson), for callers that never look inside the JSON.
    bool WriteRun(const CommandWatch& commands, const ScreenWatch& screens, const RunFacts& facts,
                  std::string* error);
    bool WriteRefused(const std::vector<int>& named, const RunFacts& facts, std::string* error);

private:
    OutputFile file_;
};

}  // namespace host
