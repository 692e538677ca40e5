// The result record written onto the drive and read back from it: the
// extended form (64h, read back with C2h and compared) and the compact form
// at the location the drive's sense data give (FDh, read back with FCh), built
// from any drive record.  What was written is then read as talq-record reads
// a drive's record, and must say what the drive record said.
//
// Input: a byte of commands the drive refuses, a family byte (the drive's
// firmware and model, and the program's), how the read-back answers (the
// bytes written, those with one byte changed, or the input's own sectors)
// with the changed byte's offset and value, the clock, the drive position,
// the drive record, the sense sector (its location of the compact record is
// where the drive keeps it), then two sectors for the read-back.
#include <cstring>
#include <string>

#include "drive_harness.h"
#include "fuzz_check.h"
#include "record/result_record.h"
#include "sim/drive/vendor_family.h"
#include "support/ata_wire.h"

namespace {

enum FailBit : uint8_t {
    kFailSense = 0x01,
    kFailGuard = 0x02,
    kFailWrite = 0x04,
    kFailRead = 0x08,
};
enum ReadBack : uint8_t { kEcho = 0, kEchoChanged = 1, kOwnSectors = 2 };
constexpr uint8_t kLogAreaPage = 0xA0;
constexpr uint8_t kLetterW = 0x10;  // in the family byte's choice: a W variant model

// The drive's answers as its rules: what it refuses, the sense sector it
// sends, and how the read-back differs from what was written (a drive
// returns what it took unless a rule says otherwise).
std::vector<sim::FaultRule> Rules(uint8_t fail, uint8_t mode, uint16_t offset, uint8_t change,
                                  const std::vector<uint8_t>& sense,
                                  const std::vector<uint8_t>& own) {
    const sim::CommandMatch readSense{wire::kOpReadSense, {}};
    const sim::CommandMatch readArea{wire::kOpReadPages, {}};
    const sim::CommandMatch readCompact{wire::kOpReadCompactLog, {}};
    const std::vector<sim::CommandMatch> writes = {{wire::kOpWriteLogArea, {}},
                                                   {wire::kOpWriteCompactLog, {}}};
    std::vector<sim::FaultRule> rules;
    if (fail & kFailSense) rules.push_back(test::Refuses({readSense}));
    if (fail & kFailGuard) rules.push_back(test::Refuses({{wire::kOpGuard, {}}}));
    if (fail & kFailWrite) rules.push_back(test::Refuses(writes));
    if (fail & kFailRead) rules.push_back(test::Refuses({readArea, readCompact}));
    rules.push_back(test::Sends({readSense}, sense));
    if (mode == kOwnSectors) rules.push_back(test::Sends({readArea, readCompact}, own));
    if (mode != kEchoChanged) return rules;
    const std::pair<sim::CommandMatch, size_t> readBacks[] = {
        {readArea, record::kExtendedRecordBytes}, {readCompact, record::kCompactRecordBytes}};
    for (const auto& [command, bytes] : readBacks) {
        sim::FaultRule changed;
        changed.commands = {command};
        changed.effect = sim::FaultEffect::ChangeByte;
        changed.byte = static_cast<int32_t>(offset % bytes);
        changed.mask = change ? change : 1;
        rules.push_back(changed);
    }
    return rules;
}

// Where the drive keeps its compact record: where its sense sector says, for
// the families that report it there; the family's own place for the others.
std::vector<uint8_t> CompactLocationIn(const std::vector<uint8_t>& sense, FamilyCode family,
                                       const char* model) {
    constexpr uint8_t kMidBias = 3;  // the sense reports the LBA mid byte less 3
    size_t high = 0;
    switch (sim::PersonalityOf(family, model).locationReport) {
        case sim::LocationReport::Bytes18And19:
            high = 18;
            break;
        case sim::LocationReport::Bytes19And20:
            high = 19;
            break;
        case sim::LocationReport::Fixed:
            return {};
    }
    return {sense[high], static_cast<uint8_t>(sense[high + 1] + kMidBias)};
}

// A text field as the record holds it (all its bytes, a NUL inside included),
// without the blanks and NULs that pad it.
std::string Trimmed(const char* text, size_t size) {
    std::string s(text, size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The record on the drive, as the reader decodes it, against the drive record.
void CheckDecoded(const std::vector<uint8_t>& written, record::RecordForm form,
                  const DriveRecord& drive, int position) {
    record::ResultRecord decoded;
    std::string error;
    if (!record::DecodeRecord(written.data(), written.size(), form, &decoded, &error)) return;
    FUZZ_CHECK(decoded.model == Trimmed(drive.model, kModelChars));
    FUZZ_CHECK(decoded.serial == Trimmed(drive.serial, kSerialChars));
    FUZZ_CHECK(decoded.firmware == Trimmed(drive.firmware, kFirmwareChars));
    FUZZ_CHECK(decoded.position == position);
    const uint16_t errorCode = drive.errorCode;
    FUZZ_CHECK(decoded.errorCode == errorCode);
    FUZZ_CHECK(decoded.badBlockCount == drive.badBlockCount);
    FUZZ_CHECK(decoded.badBlocks.size() == drive.logCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::FuzzBytes in(bytes, size);
    const uint8_t fail = in.Byte();
    const uint8_t familyChoice = in.Byte();
    const uint8_t mode = in.Byte() % 3;
    const uint16_t offset = static_cast<uint16_t>(in.Byte() << 8 | in.Byte());
    const uint8_t change = in.Byte();
    const platform::BcdDate date{in.Byte(), in.Byte(), in.Byte(), in.Byte()};
    const platform::BcdTime time{in.Byte(), in.Byte(), in.Byte()};
    const int position = in.Byte() & 3;
    DriveRecord drive;
    const std::vector<uint8_t> driveBytes = in.Bytes(sizeof drive);
    std::memcpy(&drive, driveBytes.data(), sizeof drive);
    const std::vector<uint8_t> sense = in.Sectors(1);
    const std::vector<uint8_t> own = in.Sectors(2);

    const FamilyCode family = fuzz::FamilyFrom(familyChoice);
    char model[sizeof CIdent::model];
    fuzz::ModelOfFamily(family, model, sizeof model);
    if (familyChoice & kLetterW) model[16] = 'W';
    sim::MachineConfig config;
    config.drives = {fuzz::FuzzDrive(position, family, model)};
    config.drives[0].faultRules = Rules(fail, mode, offset, change, sense, own);
    config.drives[0].compactLocation = CompactLocationIn(sense, family, model);

    fuzz::DriveHarness harness(config);
    CTalq& app = *harness.app;
    harness.backend.date = date;
    harness.backend.time = time;
    harness.records[position] = drive;
    app.familyCode = family;
    std::memcpy(app.CIdent::model, model, sizeof model);

    const bool saved = app.SaveResultLog(position);
    const std::vector<fuzz::Answer>& answers = harness.recorder.answers;
    const bool readBack = !answers.empty() && (answers.back().command.command == wire::kOpReadPages ||
                                               answers.back().command.command == wire::kOpReadCompactLog);
    if (!readBack) {
        FUZZ_CHECK(!saved);
        return 0;
    }
    FUZZ_CHECK(answers.size() >= 2);
    const fuzz::Answer& read = answers.back();
    const std::vector<uint8_t>& written = answers[answers.size() - 2].data;
    FUZZ_CHECK(!(fail & kFailRead) || !saved);
    if (read.command.command == wire::kOpReadPages) {
        FUZZ_CHECK(read.command.features == kLogAreaPage);
        FUZZ_CHECK(written.size() == record::kExtendedRecordBytes);
        if (!(fail & kFailRead)) FUZZ_CHECK(saved == (read.data == written));
        CheckDecoded(written, record::RecordForm::Extended, harness.records[position], position);
    } else {
        FUZZ_CHECK(written.size() == record::kCompactRecordBytes);
        if (!(fail & kFailRead)) FUZZ_CHECK(saved);
        CheckDecoded(written, record::RecordForm::Compact, harness.records[position], position);
    }
    return 0;
}
