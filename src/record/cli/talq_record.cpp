// talq-record: reads the result record TALQ wrote onto a drive and prints
// it for a person or, with --json, for a script.
#include <cstdio>
#include <cstring>
#include <string>

#include "record/log_area.h"
#include "record/record_json.h"

namespace {

constexpr int kExitDecoded = 0;
constexpr int kExitNotARecord = 1;
constexpr int kExitUsage = 2;

constexpr const char* kVersion = "talq-record 6.20 (reads records of format 6.20)\n";

constexpr const char* kHelp =
    "Usage: talq-record [--json] [--form compact|extended] FILE\n"
    "\n"
    "Decodes the result record TALQ wrote onto a drive: identity, error code with\n"
    "its suffix, status, test times and durations, the bad-block log (each entry's\n"
    "LBA and whether it was restored) and the drive map.\n"
    "\n"
    "FILE is a simulated drive's log-area file (the machine file's logArea, 1536\n"
    "bytes) or one record as read from a drive (512 bytes compact, 1024 extended).\n"
    "\n"
    "  --json          print the record as JSON (field names: man talq-record)\n"
    "  --form FORM     decode the compact or the extended record area of a\n"
    "                  log-area file (default: the one that holds a record)\n"
    "  --help          print this help\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 decoded, 1 the file holds no valid record (wrong signature,\n"
    "wrong size, a field with a value TALQ never writes), 2 bad arguments or a\n"
    "file that cannot be read.\n";

struct Options {
    bool json = false;
    record::FormChoice form = record::FormChoice::Any;
    const char* file = nullptr;
};

int Usage(const std::string& problem) {
    std::fprintf(stderr, "talq-record: %s (try talq-record --help)\n", problem.c_str());
    return kExitUsage;
}

// -1 when the options are good, else the exit status.
int ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitDecoded;
        }
        if (arg == "--version") {
            std::fputs(kVersion, stdout);
            return kExitDecoded;
        }
        if (arg == "--json") {
            options->json = true;
        } else if (arg == "--form") {
            const std::string value = i + 1 < argc ? argv[++i] : "";
            if (value == "compact") {
                options->form = record::FormChoice::Compact;
            } else if (value == "extended") {
                options->form = record::FormChoice::Extended;
            } else {
                return Usage("--form takes compact or extended");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (options->file != nullptr) {
            return Usage("one file at a time");
        } else {
            options->file = argv[i];
        }
    }
    return options->file == nullptr ? Usage("no file given") : -1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int early = ParseOptions(argc, argv, &options);
    if (early >= 0) return early;
    record::LogAreaImage image;
    std::string error;
    const record::FileRead read = record::ReadLogAreaFile(options.file, &image, &error);
    if (read != record::FileRead::Read) {
        std::fprintf(stderr, "talq-record: %s\n", error.c_str());
        return read == record::FileRead::WrongSize ? kExitNotARecord : kExitUsage;
    }
    record::ResultRecord decoded;
    if (!record::DecodeLogArea(image, options.form, &decoded, &error)) {
        std::fprintf(stderr, "talq-record: %s: not a TALQ record: %s\n", options.file, error.c_str());
        return kExitNotARecord;
    }
    const std::string out =
        options.json ? record::RecordJson(decoded).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n" : record::RecordText(decoded);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitDecoded;
}
