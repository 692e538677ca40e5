// A decoded record as JSON for scripts.  The field names are stable; they
// are listed in docs/result-record.md.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "record/result_record.h"

namespace record {

nlohmann::ordered_json RecordJson(const ResultRecord& record);

// The record as a person reads it: one field a line, then the bad blocks.
std::string RecordText(const ResultRecord& record);

}  // namespace record
