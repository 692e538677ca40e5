// The result record written onto the drive and read back from it: the
// extended form (64h, read back with C2h and compared) and the compact form
// at the location the drive's sense data give (FDh, read back with FCh), built
// from any drive record.  What was written is then read as talq-record reads
// a drive's record, and must say what the drive record said.
//
// Input: a byte of commands the drive fails, a family byte, how the read-back
// answers (the bytes written, those with one byte changed, or the input's own
// sectors) with the changed byte's offset and value, the clock, the drive
// position, the drive record, the sense sector, then two sectors for the
// read-back.
#include <cstring>
#include <string>

#include "drive_harness.h"
#include "fuzz_check.h"
#include "record/result_record.h"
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

// What the drive returns for a read-back of `written`.
std::vector<uint8_t> ReadBackOf(std::vector<uint8_t> written, uint8_t mode, uint16_t offset,
                                uint8_t change, const std::vector<uint8_t>& own) {
    if (mode == kOwnSectors) return std::vector<uint8_t>(own.begin(), own.begin() + written.size());
    if (mode == kEchoChanged && !written.empty()) written[offset % written.size()] ^= change ? change : 1;
    return written;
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

    fuzz::DriveHarness harness;
    CTalq& app = *harness.app;
    harness.machine.date = date;
    harness.machine.time = time;
    harness.records[position] = drive;
    app.familyCode = fuzz::FamilyFrom(familyChoice);
    fuzz::ModelOfFamily(app.familyCode, app.CIdent::model, sizeof app.CIdent::model);
    if (familyChoice & kLetterW) app.CIdent::model[16] = 'W';

    std::vector<uint8_t> written;
    harness.machine.onCommand = [&](const test::IssuedCommand& c) {
        const auto failed = [fail](uint8_t bit) { return (fail & bit) != 0; };
        switch (c.command) {
        case wire::kOpReadSense: return failed(kFailSense) ? fuzz::Aborted() : test::Reply::Data(sense);
        case wire::kOpGuard: return failed(kFailGuard) ? fuzz::Aborted() : test::Reply::Ok();
        case wire::kOpWriteLogArea: return failed(kFailWrite) ? fuzz::Aborted() : test::Reply::Accept(1024);
        case wire::kOpWriteCompactLog: return failed(kFailWrite) ? fuzz::Aborted() : test::Reply::Accept(512);
        case wire::kOpReadPages:
        case wire::kOpReadCompactLog: {
            const test::IssuedCommand& write = harness.machine.commands[harness.machine.commands.size() - 2];
            written = write.dataOut;
            if (failed(kFailRead)) return fuzz::Aborted();
            return test::Reply::Data(ReadBackOf(written, mode, offset, change, own));
        }
        default: return fuzz::Aborted();
        }
    };

    const bool saved = app.SaveResultLog(position);
    const std::vector<uint8_t> opcodes = harness.machine.Opcodes();
    const bool readBack = !opcodes.empty() &&
                          (opcodes.back() == wire::kOpReadPages || opcodes.back() == wire::kOpReadCompactLog);
    if (!readBack) {
        FUZZ_CHECK(!saved);
        return 0;
    }
    const test::IssuedCommand& read = harness.machine.commands.back();
    FUZZ_CHECK(!(fail & kFailRead) || !saved);
    if (read.command == wire::kOpReadPages) {
        FUZZ_CHECK(read.features == kLogAreaPage);
        FUZZ_CHECK(written.size() == record::kExtendedRecordBytes);
        const std::vector<uint8_t> answered = ReadBackOf(written, mode, offset, change, own);
        if (!(fail & kFailRead)) FUZZ_CHECK(saved == (answered == written));
        CheckDecoded(written, record::RecordForm::Extended, harness.records[position], position);
    } else {
        FUZZ_CHECK(written.size() == record::kCompactRecordBytes);
        if (!(fail & kFailRead)) FUZZ_CHECK(saved);
        CheckDecoded(written, record::RecordForm::Compact, harness.records[position], position);
    }
    return 0;
}
