// talq-record: reads the result record TALQ wrote onto a drive, from a
// drive itself or from a file, and prints it for a person or, with --json,
// for a script.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "passthrough/device_factory.h"
#include "readback/drive_record_reader.h"
#include "record/log_area.h"
#include "record/record_json.h"
#include "sim/core/file_checks.h"

namespace {

// Scripts see these values, and kHelp lists them in its last paragraph, so the two must change
// together. --help and --version return kExitDecoded as well.
constexpr int kExitDecoded = 0;
constexpr int kExitNotARecord = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoReadBack = 3;

constexpr const char* kVersion = "talq-record 6.20 (reads records of format 6.20)\n";

constexpr const char* kHelp =
    "Usage: talq-record [--json] [--form compact|extended] FILE\n"
    "       talq-record [--json] DEVICE\n"
    "\n"
    "Decodes the result record TALQ wrote onto a drive: identity, error code with\n"
    "its suffix, status, test times and durations, the bad-block log (each entry's\n"
    "LBA and whether it was restored) and the drive map.\n"
    "\n"
    "FILE is a simulated drive's log-area file (the machine file's logArea, 1536\n"
    "bytes) or one record as read from a drive (512 bytes compact, 1024 extended).\n"
    "\n"
    "DEVICE is a real drive (/dev/sgN or /dev/sdX, as root), checked as talq checks\n"
    "it; the record is read back with the commands TALQ itself reads it back with\n"
    "(IDENTIFY DEVICE, then C2h, or FBh and FCh): nothing is written, and a drive\n"
    "TALQ would not test (another maker's, an unsupported model) gets no vendor\n"
    "command.\n"
    "\n"
    "  --json          print the record as JSON (field names: man talq-record)\n"
    "  --form FORM     decode the compact or the extended record area of a\n"
    "                  log-area file (default: the one that holds a record)\n"
    "  --help          print this help\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 decoded, 1 the file or drive holds no valid record (wrong\n"
    "signature, wrong size, a field with a value TALQ never writes), 2 bad\n"
    "arguments, a file that cannot be read, or a device refused (unsafe, not a\n"
    "drive TALQ tests, no drive answering), 3 the drive refused the read-back\n"
    "commands (QEMU's emulated disks do).\n";

// What the command line asked for. `file` points into argv, so nothing here owns or frees it.
// `formGiven` is kept apart from `form` because FromDevice refuses --form whatever its value.
struct Options {
    bool json = false;
    bool formGiven = false;
    record::FormChoice form = record::FormChoice::Any;
    const char* file = nullptr;
};

// Returns the exit status besides printing, so a caller can report a problem and leave in one
// statement.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "talq-record: %s (try talq-record --help)\n", problem.c_str());
    return kExitUsage;
}

// -1 when the options are good, else the exit status.
int ParseOptions(int argc, char** argv, Options* options) {
    // Arguments are taken from left to right and the first one that ends the run wins: "--json
    // --help" prints the help, while an unknown option before --help is reported instead.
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
            // The value is the next argument, and ++i consumes it so that the loop does not take
            // it for the file name. The test against argc keeps a final --form from reading past
            // the arguments.
            const std::string value = i + 1 < argc ? argv[++i] : "";
            options->formGiven = true;
            if (value == "compact") {
                options->form = record::FormChoice::Compact;
            } else if (value == "extended") {
                options->form = record::FormChoice::Extended;
            } else {
                return Usage("--form takes compact or extended");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here: its size is 1, so it is taken as a file name like any
            // other and does not mean standard input.
            return Usage("unknown option " + arg);
        } else if (options->file != nullptr) {
            return Usage("one file at a time");
        } else {
            options->file = argv[i];
        }
    }
    // Checked only after the loop, so that --help and --version work without a file. -1 cannot be
    // mistaken for an exit status, as those start at 0.
    return options->file == nullptr ? Usage("no file given") : -1;
}

// stat follows symbolic links, so a link to a device node counts as the device. A path that cannot
// be examined gives false and goes to FromFile, whose open then reports the reason.
bool IsDevice(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode));
}

// The replace handler makes dump put a substitute for invalid UTF-8, where the default handler
// would throw. dump ends without a newline, so one is added; RecordText already ends its last
// line.
int Print(const record::ResultRecord& decoded, bool json) {
    const std::string out = json ? record::RecordJson(decoded).dump(
                                       2, ' ', false, nlohmann::json::error_handler_t::replace) +
                                       "\n"
                                 : record::RecordText(decoded);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitDecoded;
}

// A name from the command line as talq shows one: unprintable bytes as '?'
// (a terminal would act on an escape sequence), a long one cut.
std::string Shown(const char* name) { return sim::NameForMessage(name); }

// The exit status follows the reader's outcome: a decoded record is printed, and for the rest the
// reader's message goes to stderr after the device name, which the message itself leaves out.
int FromDevice(const Options& options) {
    if (options.formGiven) return Usage("--form is for files; a drive's family decides its form");
    // The factory shares ownership of this list, but the reader gets a plain pointer to it, so
    // this local keeps the list alive until the read has returned.
    auto opened = std::make_shared<passthrough::OpenedRealDrives>();
    const readback::DriveRecordRead read = readback::ReadRecordFromDrive(
        options.file, passthrough::MakeDeviceFactory({}, opened), opened.get());
    if (read.outcome == readback::DriveRead::Decoded) return Print(read.record, options.json);
    std::fprintf(stderr, "talq-record: %s: %s\n", Shown(options.file).c_str(),
                 read.message.c_str());
    switch (read.outcome) {
        case readback::DriveRead::NoReadBack:
            return kExitNoReadBack;
        case readback::DriveRead::NotARecord:
            return kExitNotARecord;
        // Decoded has already returned above, so what is left for this case is Refused.
        default:
            return kExitUsage;
    }
}

int FromFile(const Options& options) {
    record::LogAreaImage image;
    std::string error;
    const record::FileRead read = record::ReadLogAreaFile(options.file, &image, &error);
    if (read != record::FileRead::Read) {
        std::fprintf(stderr, "talq-record: %s: %s\n", Shown(options.file).c_str(), error.c_str());
        // A file of the wrong size was read but holds no record, hence status 1. One that could
        // not be opened or read gives status 2.
        return read == record::FileRead::WrongSize ? kExitNotARecord : kExitUsage;
    }
    record::ResultRecord decoded;
    // Also fails when the form asked for is not in the file: --form compact on a 1024-byte file
    // finds the compact part empty and ends with status 1.
    if (!record::DecodeLogArea(image, options.form, &decoded, &error)) {
        std::fprintf(stderr, "talq-record: %s: not a TALQ record: %s\n",
                     Shown(options.file).c_str(), error.c_str());
        return kExitNotARecord;
    }
    return Print(decoded, options.json);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int early = ParseOptions(argc, argv, &options);
    // Status 0 must end the run too, since --help and --version return it, so the test is >= 0 and
    // not > 0.
    if (early >= 0) return early;
    return IsDevice(options.file) ? FromDevice(options) : FromFile(options);
}
