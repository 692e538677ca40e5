/*
 * Builds the JSON summary of a run from what was seen of drive commands and screens plus the
 * host's own facts, and writes it to a file. RunResultJson walks the positions in order: it
 * decides whether one was tested, lays out an entry with its full set of keys, then overwrites the
 * outcome keys of a tested position and the record keys of every listed one. The outcome comes
 * from the row on the screen if there is one, else from the exit status and the saved record. A
 * refused run uses the same entry builder, so both kinds of result have the same shape.
 */
#include "host/run_result.h"

#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "record/log_area.h"
#include "record/record_json.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Statuses of the silent run the result needs to tell apart.
constexpr int kStatusNotSaved = 152;       // the record could not be written
constexpr int kStatusUnclassified = 153;   // failed without a code (nothing written)
// 240 to 242 become the reason why position 0 was not tested; 243 leaves a silent run without code
// and status.
constexpr int kStatusNoDrive = 240;
constexpr int kStatusOtherSupplier = 241;
constexpr int kStatusUnsupported = 242;
constexpr int kStatusQuickAborted = 243;

// Padding to these lengths keeps the fixed indexes in CodeSuffix inside the text, however short
// the drive's answer: kModelSuffixIndex must stay below kModelChars, and kSerialChars must be at
// least 3.
constexpr int kModelChars = 40;
constexpr int kSerialChars = 20;
constexpr int kModelSuffixIndex = 10;

// The maker's name, compared exactly as the program compares it.
constexpr const char kMakerName[] = "ZORVALE";

// Strips blanks only. A text of nothing but blanks becomes empty, so an identified drive can show
// an empty string where an unidentified one shows null.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Padded(const std::string& text, size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, ' ');
    return out;
}

// Only the first letter of the first argument counts, in either case. The emptiness checks must
// precede the index accesses; a run without arguments is not silent.
bool IsSilentRun(const RunFacts& facts) {
    return !facts.arguments.empty() && !facts.arguments[0].empty() &&
           (facts.arguments[0][0] == 'S' || facts.arguments[0][0] == 's');
}

// The last record the drive accepted in this run, decoded as talq-record
// decodes a record read from a drive.
bool DecodeSentRecord(const DriveActivity& drive, record::ResultRecord* out, std::string* error) {
    if (!drive.recordSent) {
        *error = "the drive accepted no record in this run";
        return false;
    }
    // Only the half of the image that matches the form sent is filled, so the decoder is told that
    // form explicitly.
    record::LogAreaImage image;
    (drive.record.extended ? image.extended : image.compact) = drive.record.bytes;
    const auto form =
        drive.record.extended ? record::FormChoice::Extended : record::FormChoice::Compact;
    return record::DecodeLogArea(image, form, out, error);
}

// The COMPREHENSIVE TEST ran when test commands followed the first record
// write of the drive (the QUICK TEST's).
bool ComprehensiveRan(const DriveActivity& drive) {
    // Both values are places in the order of commands, and 0 stands for no record write. With the
    // first record at 5, a last test command at 9 means the second test ran, one at 3 that it did
    // not.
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
                          const record::ResultRecord* sent, const std::string& suffix) {
    // True only for a record written after the last test command. With status 153, a record left
    // from before further testing must not supply the code.
    const bool savedLast = saved && drive.lastRecordWrite > drive.lastTestCommand;
    if (IsSilentRun(facts)) {
        if (facts.exitStatus == kStatusQuickAborted) return {};
        if (facts.exitStatus == kStatusNotSaved) {
            // The unwritten record cannot supply the code, so it is put together here: with suffix
            // X4, B198X4 if the second test had begun and A198X4 otherwise.
            return {std::string(ComprehensiveRan(drive) ? "B198" : "A198") + suffix, "FAIL"};
        }
        if (facts.exitStatus == kStatusUnclassified && !savedLast) return {"", "FAIL"};
    }
    // Status 153 with a record saved last also arrives here, as does a run that was not silent.
    // Without a saved and decoded record the outcome stays empty, and both keys become null.
    if (saved && sent != nullptr) return {record::ShownCode(*sent), sent->StatusWord()};
    return {};
}

// Reads the tests from the code: B and E imply the comprehensive test, D and E the restoration
// unless the second character is 2. E198X4 lists all three tests, D298X4 only the quick one.
// Without a code, the order of the commands decides about the comprehensive test.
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

// Why a position the run touched was not tested; empty when it was.
std::string NotTestedReason(int position, const DriveActivity& drive, const ScreenWatch& screens,
                            const RunFacts& facts) {
    // The order of the checks matters: a host reason wins over everything, a tested drive needs no
    // reason, and a refusal seen on the screen precedes what the exit status and the IDENTIFY data
    // suggest.
    if (!facts.hostReasons[position].empty()) return facts.hostReasons[position];
    if (drive.Tested()) return "";
    if (!screens.Refusal(position).empty()) return screens.Refusal(position);
    if (position == 0 && IsSilentRun(facts)) {
        if (facts.exitStatus == kStatusNoDrive) return "no drive";
        if (facts.exitStatus == kStatusOtherSupplier) return "other supplier";
        if (facts.exitStatus == kStatusUnsupported) return "unsupported model";
    }
    if (!drive.identified) return "no drive";
    // Compares the first seven characters of the untrimmed model, case included, so a leading
    // blank or a shorter text counts as another supplier.
    if (drive.identify.model.compare(0, sizeof kMakerName - 1, kMakerName) != 0)
        return "other supplier";
    return "not selected";
}

// Each write carries its own accepted flag, which a reader has to check before taking the sectors
// as changed.
Json SectorsWritten(const DriveActivity& drive) {
    Json written = Json::array();
    for (const SectorWrite& write : drive.writes) {
        written.push_back(Json{{"lba", write.lba},
                               {"sectors", write.sectors},
                               {"restoration", write.restoration},
                               {"accepted", write.accepted}});
    }
    return written;
}

// The fields every position has, filled for one that was not tested.
Json PositionEntry(int position, const DriveActivity& drive, const RunFacts& facts,
                   const std::string& notTested) {
    const bool identified = drive.identified;
    // ordered_json keeps keys in the order they were first added, so naming them all here fixes
    // the layout, and later assignments replace values in place. A key added only later would land
    // at the end, and only in the entries that set it.
    return Json{{"position", position},
                {"device", OrNull(facts.devices[position])},
                {"tested", notTested.empty()},
                {"notTested", OrNull(notTested)},
                {"model", identified ? Json(Trimmed(drive.identify.model)) : Json(nullptr)},
                {"serial", identified ? Json(Trimmed(drive.identify.serial)) : Json(nullptr)},
                {"firmware", identified ? Json(Trimmed(drive.identify.firmware)) : Json(nullptr)},
                {"code", nullptr},
                {"status", nullptr},
                {"dialog", nullptr},
                {"tests", Json::array()},
                {"recordSaved", false},
                {"durations", nullptr},
                {"badBlocks", nullptr},
                {"sectorsWritten", SectorsWritten(drive)},
                {"record", nullptr},
                {"recordError", nullptr}};
}

// Reports the decoded record and whether it was saved as separate facts: if the last record write
// failed, a decoded record is still shown, with recordSaved false.
void AddRecord(Json& entry, const DriveActivity& drive) {
    record::ResultRecord sent;
    std::string recordError;
    const bool decoded = DecodeSentRecord(drive, &sent, &recordError);
    entry["recordSaved"] = drive.lastRecordWriteOk && decoded;
    entry["record"] = decoded ? record::RecordJson(sent) : Json(nullptr);
    entry["recordError"] = decoded ? Json(nullptr) : Json(recordError);
    // Durations and bad blocks stay null without a saved record, while a saved record with no bad
    // blocks gives an empty array, so scripts can tell unknown from none.
    if (!(drive.lastRecordWriteOk && decoded)) return;
    // The reference is const, so indexing does not add a missing key: RecordJson has to supply the
    // three durations read below.
    const Json& decodedJson = entry["record"];
    entry["durations"] = Json{{"quick", decodedJson["quickTest"]["duration"]},
                              {"comprehensive", decodedJson["comprehensiveTest"]["duration"]},
                              {"total", decodedJson["totalDuration"]}};
    Json badBlocks = Json::array();
    for (const auto& block : sent.badBlocks) {
        badBlocks.push_back(Json{{"lba", block.Lba()}, {"restored", block.restored}});
    }
    entry["badBlocks"] = badBlocks;
}

void AddOutcome(Json& entry, int position, const DriveActivity& drive, const ScreenWatch& screens,
                const CommandWatch& commands, const RunFacts& facts) {
    record::ResultRecord sent;
    std::string ignored;
    // Decoded here separately because this runs before AddRecord, which is also the one to report
    // the error text dropped here.
    const bool decoded = DecodeSentRecord(drive, &sent, &ignored);
    Outcome outcome;
    if (const ShownRow* row = screens.CurrentRow(position, commands)) {
        outcome = {row->code, row->status};
    } else {
        outcome = OutcomeWithoutRow(drive, facts, drive.lastRecordWriteOk && decoded,
                                    decoded ? &sent : nullptr,
                                    CodeSuffix(drive.identify.model, drive.identify.serial));
    }
    const ShownDialog* dialog = screens.CurrentDialog(position, commands);
    entry["code"] = OrNull(outcome.code);
    entry["status"] = OrNull(outcome.status);
    entry["dialog"] = dialog != nullptr ? Json(dialog->title) : Json(nullptr);
    entry["tests"] = TestsRun(outcome.code, drive);
}

Json Summary(const RunFacts& facts, Json positions) {
    return Json{{"format", kResultFormat},
                {"arguments", facts.arguments},
                {"exitStatus", facts.exitStatus},
                {"refused", OrNull(facts.refused)},
                {"positions", std::move(positions)}};
}

}  // namespace

// The serial's characters are taken as digits unchecked, and the sum is cut to 8 bits. Last three
// characters 789 give 24, so the digit is 4. A serial shorter than 18 characters ends in three
// blanks after padding: 3 * (32 - 48) = -48 wraps to 208, and the digit is 0, the second from the
// left and not the units.
std::string CodeSuffix(const std::string& model, const std::string& serial) {
    const std::string m = Padded(model, kModelChars);
    const std::string s = Padded(serial, kSerialChars);
    const unsigned sum = static_cast<uint8_t>(s[kSerialChars - 3] + s[kSerialChars - 2] +
                                              s[kSerialChars - 1] - 3 * '0');
    const std::string digits = std::to_string(sum);
    return std::string(1, m[kModelSuffixIndex]) + (sum >= 10 ? digits[1] : digits[0]);
}

Json RunResultJson(const CommandWatch& commands, const ScreenWatch& screens,
                   const RunFacts& facts) {
    Json positions = Json::array();
    for (int position = 0; position < kPositions; ++position) {
        const DriveActivity& drive = commands.Drive(position);
        // A position the host held back is listed even if no command addressed it.
        if (!drive.addressed && facts.hostReasons[position].empty()) continue;
        const std::string notTested = NotTestedReason(position, drive, screens, facts);
        Json entry = PositionEntry(position, drive, facts, notTested);
        if (notTested.empty()) AddOutcome(entry, position, drive, screens, commands, facts);
        // Done for untested positions too, so that their recordError says why there is no record.
        AddRecord(entry, drive);
        positions.push_back(std::move(entry));
    }
    return Summary(facts, std::move(positions));
}

// The numbers in `named` index the arrays in the facts, so each must lie between 0 and kPositions
// - 1.
Json RefusedResultJson(const std::vector<int>& named, const RunFacts& facts) {
    Json positions = Json::array();
    const DriveActivity nothing;
    for (int position : named) {
        Json entry = PositionEntry(position, nothing, facts, "refused");
        AddRecord(entry, nothing);
        positions.push_back(std::move(entry));
    }
    return Summary(facts, std::move(positions));
}

bool ResultFile::Open(const std::string& path, std::string* error) {
    return file_.Open(kResultVariable, path, OutputFile::Mode::Whole, error);
}

bool ResultFile::Write(const Json& result, std::string* error) {
    // Without an open file the write counts as done, so callers need not ask whether a result was
    // wanted.
    if (!file_.IsOpen()) return true;
    // Texts read from the screen or a drive may hold bytes that are not
    // UTF-8; they are replaced rather than refused.
    const std::string text = result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A failing Close fails the call as well, so true means that the text was written and the file
    // closed.
    return file_.Write(text, error) && file_.Close(error);
}

bool ResultFile::WriteRun(const CommandWatch& commands, const ScreenWatch& screens,
                          const RunFacts& facts, std::string* error) {
    return Write(RunResultJson(commands, screens, facts), error);
}

bool ResultFile::WriteRefused(const std::vector<int>& named, const RunFacts& facts,
                              std::string* error) {
    return Write(RefusedResultJson(named, facts), error);
}

}  // namespace host
