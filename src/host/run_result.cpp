#include "host/run_result.h"

#include "record/log_area.h"
#include "record/record_json.h"
#include "sim/drive/ata_drive.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Statuses of the silent run the result needs to tell apart.
constexpr int kStatusNotSaved = 152;       // the record could not be written
constexpr int kStatusUnclassified = 153;   // failed without a code (nothing written)
constexpr int kStatusQuickAborted = 243;

constexpr int kModelChars = 40;
constexpr int kSerialChars = 20;
constexpr int kModelSuffixIndex = 10;

std::string Trimmed(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return text.substr(0, end);
}

std::string Padded(const std::string& text, size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, ' ');
    return out;
}

bool IsSilentRun(const RunFacts& facts) {
    return !facts.arguments.empty() && !facts.arguments[0].empty() &&
           (facts.arguments[0][0] == 'S' || facts.arguments[0][0] == 's');
}

// The record on the drive now, decoded as talq-record decodes a log-area file.
bool DecodeDriveRecord(sim::AtaDrive& drive, record::ResultRecord* out, std::string* error) {
    sim::VendorLogArea& log = drive.Vendor().log;
    record::LogAreaImage image;
    image.extended.assign(log.Extended().begin(), log.Extended().end());
    image.compact.assign(log.Compact().begin(), log.Compact().end());
    return record::DecodeLogArea(image, record::FormChoice::Any, out, error);
}

// The COMPREHENSIVE TEST ran when test commands followed the first record
// write of the drive (the QUICK TEST's).
bool ComprehensiveRan(const DriveActivity& drive) {
    return drive.firstRecordWrite != 0 && drive.lastTestCommand > drive.firstRecordWrite;
}

struct Outcome {
    std::string code;    // empty: no code
    std::string status;  // empty: no outcome (an aborted test)
};

// Without a row on the screen (the silent run, or a run that ended before
// the row was shown again), the outcome follows from the exit status and
// the record the run saved, as the silent run's statuses define it.
Outcome OutcomeWithoutRow(const DriveActivity& drive, const RunFacts& facts, bool saved,
                          const record::ResultRecord* onDrive, const std::string& suffix) {
    const bool savedLast = saved && drive.lastRecordWrite > drive.lastTestCommand;
    if (IsSilentRun(facts)) {
        if (facts.exitStatus == kStatusQuickAborted) return {};
        if (facts.exitStatus == kStatusNotSaved) {
            return {std::string(ComprehensiveRan(drive) ? "B198" : "A198") + suffix, "FAIL"};
        }
        if (facts.exitStatus == kStatusUnclassified && !savedLast) return {"", "FAIL"};
    }
    if (saved && onDrive != nullptr) return {record::ShownCode(*onDrive), onDrive->StatusWord()};
    return {};
}

Json TestsRun(const std::string& code, const DriveActivity& drive) {
    Json tests = Json::array({"quick"});
    const char group = code.empty() ? '\0' : code[0];
    if (group == 'B' || group == 'E' || (code.empty() && ComprehensiveRan(drive))) {
        tests.push_back("comprehensive");
    }
    const bool restoration = code.size() >= 4 && (group == 'D' || group == 'E') && code[1] != '2';
    if (restoration) tests.push_back("restoration");
    return tests;
}

Json OrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json DriveResult(int position, sim::AtaDrive& drive, const PortWatch& ports,
                 const ScreenWatch& screens, const RunFacts& facts) {
    const DriveActivity& activity = ports.Drive(position);
    const sim::DriveConfig& config = drive.Config();
    record::ResultRecord onDrive;
    std::string recordError;
    const bool decoded = DecodeDriveRecord(drive, &onDrive, &recordError);
    const bool saved = activity.lastRecordWriteOk && decoded;
    Outcome outcome;
    if (const ShownRow* row = screens.CurrentRow(position, ports)) {
        outcome = {row->code, row->status};
    } else {
        outcome = OutcomeWithoutRow(activity, facts, saved, decoded ? &onDrive : nullptr,
                                    CodeSuffix(config.model, config.serial));
    }
    const ShownDialog* dialog = screens.CurrentDialog(position, ports);
    Json result{{"position", position},
                {"model", Trimmed(config.model)},
                {"serial", Trimmed(config.serial)},
                {"firmware", Trimmed(config.firmware)},
                {"code", OrNull(outcome.code)},
                {"status", OrNull(outcome.status)},
                {"dialog", dialog != nullptr ? Json(dialog->title) : Json(nullptr)},
                {"tests", TestsRun(outcome.code, activity)},
                {"recordSaved", saved}};
    if (saved) {
        const Json decodedJson = record::RecordJson(onDrive);
        result["durations"] = Json{{"quick", decodedJson["quickTest"]["duration"]},
                                   {"comprehensive", decodedJson["comprehensiveTest"]["duration"]},
                                   {"total", decodedJson["totalDuration"]}};
        Json badBlocks = Json::array();
        for (const auto& entry : onDrive.badBlocks) {
            badBlocks.push_back(Json{{"lba", entry.Lba()}, {"restored", entry.restored}});
        }
        result["badBlocks"] = badBlocks;
    } else {
        result["durations"] = nullptr;
        result["badBlocks"] = nullptr;
    }
    result["record"] = decoded ? record::RecordJson(onDrive) : Json(nullptr);
    result["recordError"] = decoded ? Json(nullptr) : Json(recordError);
    return result;
}

}  // namespace

std::string CodeSuffix(const std::string& model, const std::string& serial) {
    const std::string m = Padded(model, kModelChars);
    const std::string s = Padded(serial, kSerialChars);
    const unsigned sum = static_cast<uint8_t>(s[kSerialChars - 3] + s[kSerialChars - 2] +
                                              s[kSerialChars - 1] - 3 * '0');
    const std::string digits = std::to_string(sum);
    return std::string(1, m[kModelSuffixIndex]) + (sum >= 10 ? digits[1] : digits[0]);
}

Json RunResultJson(sim::Machine& machine, const PortWatch& ports, const ScreenWatch& screens,
                   const RunFacts& facts) {
    Json drives = Json::array();
    for (int position = 0; position < 4; ++position) {
        sim::AtaDrive* drive = machine.DriveAt(position);
        if (drive == nullptr || !ports.Drive(position).Tested()) continue;
        drives.push_back(DriveResult(position, *drive, ports, screens, facts));
    }
    return Json{{"arguments", facts.arguments}, {"exitStatus", facts.exitStatus}, {"drives", drives}};
}

bool ResultFile::Open(const std::string& path, std::string* error) {
    return file_.Open(kResultVariable, path, OutputFile::Mode::Replace, error);
}

bool ResultFile::Write(const Json& result, std::string* error) {
    if (!file_.IsOpen()) return true;
    // Texts read from the screen or a drive may hold bytes that are not
    // UTF-8; they are replaced rather than refused.
    const std::string text = result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return file_.Write(text, error) && file_.Close(error);
}

}  // namespace host
