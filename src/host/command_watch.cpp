/*
 * Follows the commands sent to each drive position and keeps a summary of them: counts, last
 * address, identity, writes to user sectors and the last accepted result record. Started
 * classifies a command through a table by opcode and returns whether its data words are wanted;
 * DataWord collects them, and Ended judges the outcome and stores what was collected. These calls
 * must come in that order for a position, because they share its Running state. That state also
 * remembers whether a record write and a later scan have been seen since the last IDENTIFY, which
 * labels each write to user sectors.
 */
#include "host/command_watch.h"

#include <array>

#include "sim/drive/ata_registers.h"

namespace host {
namespace {

namespace ata = sim::ata;

// SEEK belongs here because it carries an address, though it moves no data; IsSectorTransfer
// leaves it out again.
constexpr bool IsMediaCommand(uint8_t opcode) {
    switch (opcode) {
        case ata::kCmdReadSectors:
        case ata::kCmdReadSectorsNoRetry:
        case ata::kCmdReadLong:
        case ata::kCmdReadLongNoRetry:
        case ata::kCmdWriteSectors:
        case ata::kCmdWriteSectorsNoRetry:
        case ata::kCmdWriteLong:
        case ata::kCmdWriteLongNoRetry:
        case ata::kCmdReadVerify:
        case ata::kCmdReadVerifyNoRetry:
        case ata::kCmdSeek:
            return true;
        default:
            return false;
    }
}

constexpr bool IsUserSectorWrite(uint8_t opcode) {
    return opcode == ata::kCmdWriteSectors || opcode == ata::kCmdWriteSectorsNoRetry ||
           opcode == ata::kCmdWriteLong || opcode == ata::kCmdWriteLongNoRetry;
}

constexpr bool IsScan(uint8_t opcode) {
    return opcode == ata::kCmdReadVerify || opcode == ata::kCmdReadVerifyNoRetry;
}

// What the tests send, as opposed to discovery (IDENTIFY DEVICE) and the
// record writer's vendor commands.
constexpr bool IsTestCommand(uint8_t opcode) {
    return IsMediaCommand(opcode) || opcode == ata::kCmdSmart || opcode == ata::kCmdReadBuffer ||
           opcode == ata::kCmdWriteBuffer;
}

constexpr bool IsRecordWrite(uint8_t opcode) {
    return opcode == ata::kCmdVendorLogWrite || opcode == ata::kCmdVendorCompactWrite;
}

// READ VERIFY counts as a transfer here, so the sectors a scan covers add to the byte total
// although no data reaches the host.
constexpr bool IsSectorTransfer(uint8_t opcode) {
    return IsMediaCommand(opcode) && opcode != ata::kCmdSeek;
}

// What the watch looks for in a command, as bits of one table entry by
// opcode: each command is looked up once instead of tested kind by kind.
enum CommandKind : uint8_t {
    kMediaCommand = 1,
    kUserSectorWrite = 2,
    kScan = 4,
    kTestCommand = 8,
    kRecordWrite = 16,
    kSectorTransfer = 32,
    // IDENTIFY, a record write or a write to user sectors: what the watch
    // follows beyond counting and addressing.
    kFollowed = 64,
};

// Built at compile time, with an entry for each value a uint8_t can take, so a lookup needs no
// range check. READ VERIFY gets 1 + 4 + 8 + 32 = 45, without the followed bit; WRITE SECTORS gets
// 1 + 2 + 8 + 32 + 64 = 107.
constexpr std::array<uint8_t, 256> kCommandKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const auto code = static_cast<uint8_t>(opcode);
        kinds[code] = static_cast<uint8_t>(
            (IsMediaCommand(code) ? kMediaCommand : 0) |
            (IsUserSectorWrite(code) ? kUserSectorWrite : 0) | (IsScan(code) ? kScan : 0) |
            (IsTestCommand(code) ? kTestCommand : 0) | (IsRecordWrite(code) ? kRecordWrite : 0) |
            (IsSectorTransfer(code) ? kSectorTransfer : 0) |
            (code == ata::kCmdIdentify || IsRecordWrite(code) || IsUserSectorWrite(code) ? kFollowed
                                                                                         : 0));
    }
    return kinds;
}();

// A command that has not ended does not count as good, even if its status shows no error bit.
bool EndedWell(const sim::TraceEntry& ended) {
    return ended.ended && (ended.status & (ata::kStatusErr | ata::kStatusDf)) == 0;
}

// The extended record is two sectors, the compact one.
constexpr size_t kMostWordsKept = 2 * ata::kSectorWords;

// Word positions and lengths of the IDENTIFY texts.
constexpr int kWordSerial = 10;
constexpr int kWordFirmware = 23;
constexpr int kWordModel = 27;
constexpr int kSerialChars = 20;
constexpr int kFirmwareChars = 8;
// The model takes words 27 to 46, the highest used here, so the caller must have collected at
// least 47 words.
constexpr int kModelChars = 40;

// ATA strings hold the first character of each pair in the high byte.
std::string IdentifyText(const std::vector<uint16_t>& words, int first, int chars) {
    // The word 5A4Fh gives "ZO". Padding blanks are kept, so the text has its full length.
    std::string text;
    for (int i = 0; i < chars / 2; ++i) {
        const uint16_t word = words[static_cast<size_t>(first + i)];
        text.push_back(static_cast<char>(word >> 8));
        text.push_back(static_cast<char>(word & 0xFF));
    }
    return text;
}

}  // namespace

// Marks the position as used without counting a command.
void CommandWatch::Addressed(int position) {
    drives_[position].addressed = true;
    lastAddressed_ = position;
}

bool CommandWatch::Started(const sim::TraceEntry& started) {
    const uint8_t opcode = started.command;
    const uint8_t kind = kCommandKinds[opcode];
    const int position = started.position;
    DriveActivity& drive = drives_[position];
    Running& running = running_[position];
    // Counted before anything is stored, so the ordinals kept below include this command.
    ++commands_;
    drive.addressed = true;
    lastAddressed_ = lastPosition_ = position;
    lastCommand_ = opcode;
    // Words of the previous command must not run into this one's.
    running.words.clear();
    if (kind & kTestCommand) drive.lastTestCommand = commands_;
    if (kind & kMediaCommand) lastLba_ = started.Lba28();
    if (kind & kSectorTransfer)
        mediaBytes_ += static_cast<uint64_t>(started.Count()) * ata::kSectorBytes;
    // A scan counts only if a record write came before it; once set, the flag holds until the next
    // IDENTIFY.
    if (kind & kScan) running.scanAfterRecord |= running.recordSinceIdentify;
    // Most commands (a scan's READ VERIFY above all) end here.
    if ((kind & kFollowed) == 0) {
        // Without this reset, the data of an unfollowed command would still be collected under the
        // previous command's capture.
        running.capture = Capture::None;
        return false;
    }
    running.capture = opcode == ata::kCmdIdentify ? Capture::Identify
                      : (kind & kRecordWrite)     ? Capture::Record
                                                  : Capture::None;
    // An IDENTIFY starts a new round, so earlier records and scans no longer influence the label
    // of a write.
    if (opcode == ata::kCmdIdentify) running.recordSinceIdentify = running.scanAfterRecord = false;
    if (kind & kUserSectorWrite) {
        // After IDENTIFY, a write alone is "none". With a record write before it, it is "quick";
        // with a record write and then a scan before it, "comprehensive".
        const char* restoration = !running.recordSinceIdentify ? "none"
                                  : running.scanAfterRecord    ? "comprehensive"
                                                               : "quick";
        // The two false values are the ended and accepted marks, which Ended fills in.
        drive.writes.push_back({started.Lba28(), started.Count(), restoration, false, false});
    }
    if (kind & kRecordWrite) {
        // Zero means no record write so far, so only the first one sets this.
        if (drive.firstRecordWrite == 0) drive.firstRecordWrite = commands_;
        drive.lastRecordWrite = commands_;
        // Stays false until the command ends well, so a write that never finishes is not taken for
        // a good one.
        drive.lastRecordWriteOk = false;
        // Set at the start of the command, whatever its outcome will be.
        running.recordSinceIdentify = true;
    }
    return running.capture != Capture::None;
}

void CommandWatch::DataWord(int position, uint16_t word) {
    Running& running = running_[position];
    // Words past the limit are dropped without an error.
    if (running.capture != Capture::None && running.words.size() < kMostWordsKept) {
        running.words.push_back(word);
    }
}

void CommandWatch::Ended(const sim::TraceEntry& ended) {
    const uint8_t kind = kCommandKinds[ended.command];
    if ((kind & kFollowed) == 0) return;
    DriveActivity& drive = drives_[ended.position];
    const Running& running = running_[ended.position];
    if (ended.command == ata::kCmdIdentify) EndIdentify(drive, running, ended);
    if (kind & kRecordWrite) EndRecordWrite(drive, running, ended);
    // The last entry is the one Started added for this command, provided that writes on a position
    // do not overlap.
    if ((kind & kUserSectorWrite) && !drive.writes.empty()) {
        drive.writes.back().ended = true;
        drive.writes.back().accepted = EndedWell(ended);
    }
}

void CommandWatch::EndIdentify(DriveActivity& drive, const Running& running,
                               const sim::TraceEntry& ended) {
    // A failed or short IDENTIFY leaves the identity from an earlier one in place. The length
    // check also keeps IdentifyText within the collected words.
    if (!EndedWell(ended) || running.words.size() < ata::kSectorWords) return;
    drive.identified = true;
    drive.identify = {IdentifyText(running.words, kWordModel, kModelChars),
                      IdentifyText(running.words, kWordSerial, kSerialChars),
                      IdentifyText(running.words, kWordFirmware, kFirmwareChars)};
}

void CommandWatch::EndRecordWrite(DriveActivity& drive, const Running& running,
                                  const sim::TraceEntry& ended) {
    drive.lastRecordWriteOk = EndedWell(ended);
    // After a failure the record of the last accepted write stays, while lastRecordWriteOk already
    // reports the failure.
    if (!drive.lastRecordWriteOk) return;
    drive.recordSent = true;
    drive.record.extended = ended.command == ata::kCmdVendorLogWrite;
    drive.record.bytes.clear();
    // The low byte comes first, the reverse of the IDENTIFY texts: the word 4154h becomes 54h,
    // 41h, which reads "TA".
    for (uint16_t word : running.words) {
        drive.record.bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        drive.record.bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
}

}  // namespace host
