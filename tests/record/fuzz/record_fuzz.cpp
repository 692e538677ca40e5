// libFuzzer entry for the record reader (built by hand, see README.md here).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/log_area.h"
#include "record/record_json.h"

// Takes raw input through the file reader, then decodes the image under three form choices and
// renders whatever decodes as JSON and as text. Refused input returns 0 as well: findings are
// crashes and sanitizer reports, not results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    record::LogAreaImage image;
    std::string error;
    if (!record::LogAreaFromBytes(bytes, &image, &error)) return 0;
    for (auto choice : {record::FormChoice::Any, record::FormChoice::Compact,
                        record::FormChoice::Extended}) {
        record::ResultRecord decoded;
        if (record::DecodeLogArea(image, choice, &decoded, &error)) {
            (void)record::RecordJson(decoded).dump();
            (void)record::RecordText(decoded);
        }
    }
    return 0;
}
