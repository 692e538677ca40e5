// talq-record's decoder on any bytes, as a log-area file or a dumped record:
// a record or a reason, and a decoded record always gives its text and valid
// JSON (the decoder turns the drive's texts into UTF-8 itself).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "record/log_area.h"
#include "record/record_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    record::LogAreaImage image;
    std::string error;
    if (!record::LogAreaFromBytes(bytes, &image, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (auto choice : {record::FormChoice::Any, record::FormChoice::Compact,
                        record::FormChoice::Extended}) {
        record::ResultRecord decoded;
        error.clear();
        if (!record::DecodeLogArea(image, choice, &decoded, &error)) {
            FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
            continue;
        }
        FUZZ_CHECK(decoded.badBlocks.size() <= record::kRecordLogSlots);
        const std::string json = record::RecordJson(decoded).dump();
        FUZZ_CHECK(nlohmann::json::accept(json));
        FUZZ_CHECK(!record::RecordText(decoded).empty());
    }
    return 0;
}
