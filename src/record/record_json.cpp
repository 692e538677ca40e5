/*
 * Renders a decoded ResultRecord as a JSON object for scripts or as lines of text for a person.
 * RecordJson and RecordText read the same record and share the helpers for the format version, the
 * drive map words and the time of writing, so these read alike in both. They part ways on text
 * taken from the drive: Utf8 widens high bytes for JSON, while Printable escapes what a terminal
 * might act on. Values are not checked again here, so the record must be one that DecodeRecord
 * accepted.
 */
#include "record/record_json.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace record {
namespace {

using Json = nlohmann::ordered_json;

// Indexed by the record's position without a test here. DecodeRecord refuses a position above 3,
// which is what keeps the index inside the table.
constexpr const char* kPositionNames[] = {"primary master", "primary slave", "secondary master",
                                          "secondary slave"};

// Bytes 80h-FFh of a text field as the characters of the same code
// (Latin-1), so the JSON stays valid UTF-8 whatever the drive holds.
std::string Utf8(const std::string& bytes) {
    std::string out;
    // Read as unsigned: where plain char is signed, 80h to FFh would be negative and pass the
    // ASCII test below.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Codes up to FFh need two bytes at most. E9h gives C0h | 3 = C3h, then 80h | 29h =
            // A9h.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// None leaves the switch for the final return, so the function gives a word for a value outside
// the enum too.
const char* MapWord(MapEntry entry) {
    switch (entry) {
        case MapEntry::Tested: return "tested";
        case MapEntry::NotTested: return "not tested";
        case MapEntry::None: break;
    }
    return "none";
}

// A text field for a terminal: bytes other than printable ASCII as \xNN,
// so a record cannot send control sequences to the terminal.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // 7Fh (DEL) is a control character as well, so it is escaped along with those below 20h.
        // An escape byte 1Bh becomes the four characters \x1B.
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out;
}

// `digits` is the least width, filled with zeros: 1h with 4 digits gives 0001. A wider value is
// not cut.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The format bytes are the program version, major and minor: 06h 14h is 6.20.
std::string FormatText(const ResultRecord& record) {
    char text[16];
    // The minor number keeps two digits, so a minor of 5 would read as .05 and not be taken for
    // .50.
    std::snprintf(text, sizeof text, "%u.%02u", record.formatMajor, record.formatMinor);
    return text;
}

// The duration is given twice, as text and as a number a script can add up: 0:01:05 is also 65.
Json TestJson(const TestTimes& test) {
    return Json{{"start", TimeOfDayText(test.start)},
                {"end", TimeOfDayText(test.end)},
                {"duration", DurationText(test.duration)},
                {"durationSeconds", Seconds(test.duration)}};
}

// Both byte groups are listed in register order, so index 6 is the command byte in one and the
// status in the other. The LBA comes from Lba(), which works from the registers the drive returned
// and not from the command sent.
Json BadBlockJson(const BadBlockEntry& entry) {
    const auto& c = entry.command;
    const auto& r = entry.registers;
    return Json{{"lba", entry.Lba()},
                {"restored", entry.restored},
                {"step", entry.step},
                {"command", Json{{"features", c[0]}, {"sectorCount", c[1]}, {"lbaLow", c[2]},
                                 {"lbaMid", c[3]}, {"lbaHigh", c[4]}, {"device", c[5]},
                                 {"command", c[6]}}},
                {"registers", Json{{"error", r[0]}, {"sectorCount", r[1]}, {"lbaLow", r[2]},
                                   {"lbaMid", r[3]}, {"lbaHigh", r[4]}, {"device", r[5]},
                                   {"status", r[6]}}}};
}

std::string WrittenText(const ResultRecord& record) {
    char text[32];
    // BCD digits limit the year to 9999, so the text has 19 characters at most and fits the
    // buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %s", record.year, record.month, record.day,
                  TimeOfDayText(record.written).c_str());
    return text;
}

// Only the padded label goes through the fixed buffer. The value is appended as a string, so a
// long one, such as a model full of escapes, is not cut.
std::string Line(const char* label, const std::string& value) {
    char text[32];
    std::snprintf(text, sizeof text, "%-20s: ", label);
    return text + value + "\n";
}

// The duration is the recorded one, not the end less the start, which would go wrong for a test
// that ran past midnight.
std::string TestLine(const TestTimes& test) {
    return TimeOfDayText(test.start) + " to " + TimeOfDayText(test.end) + ", took " +
           DurationText(test.duration);
}

// A map of A100h reads "A100h (0 tested, 1 not tested, 2 none, 3 none)".
std::string DriveMapText(const ResultRecord& record) {
    std::string text = Hex(record.driveMap, 4) + "h (";
    for (int p = 0; p < 4; ++p) {
        text += (p > 0 ? ", " : "") + std::to_string(p) + " " + MapWord(record.MapAt(p));
    }
    return text + ")";
}

std::string BadBlockLines(const ResultRecord& record) {
    std::string text;
    for (size_t k = 0; k < record.badBlocks.size(); ++k) {
        const BadBlockEntry& entry = record.badBlocks[k];
        // The numbers are bounded by their fields (a 32-bit LBA has at most 10 digits, a byte 3),
        // so the line stays well below 160 characters.
        char line[160];
        std::snprintf(line, sizeof line,
                      "  %2zu  LBA %-10u %-12s step %u, command %02Xh, error %02Xh, status %02Xh\n", k,
                      entry.Lba(), entry.restored ? "restored" : "not restored", entry.step,
                      entry.command[6], entry.registers[0], entry.registers[6]);
        text += line;
    }
    return text;
}

}  // namespace

Json RecordJson(const ResultRecord& record) {
    Json map = Json::array();
    for (int p = 0; p < 4; ++p) map.push_back(MapWord(record.MapAt(p)));
    // Made an array from the start, so a record with an empty log gives [] and not null.
    Json badBlocks = Json::array();
    for (const BadBlockEntry& entry : record.badBlocks) badBlocks.push_back(BadBlockJson(entry));
    // The ordered type keeps the fields in the order written here. "code" has the suffix attached,
    // while "errorCode" and "suffix" give the two parts alone.
    return Json{
        {"form", record.form == RecordForm::Extended ? "extended" : "compact"},
        {"format", FormatText(record)},
        {"position", record.position},
        {"model", Utf8(record.model)},
        {"serial", Utf8(record.serial)},
        {"firmware", Utf8(record.firmware)},
        {"code", Utf8(ShownCode(record))},
        {"errorCode", CodeText(record.errorCode)},
        {"suffix", Utf8(std::string(record.suffix, 2))},
        {"status", record.StatusWord()},
        {"result", record.result},
        {"badBlockCount", record.badBlockCount},
        {"quickTest", TestJson(record.quick)},
        {"comprehensiveTest", TestJson(record.comprehensive)},
        {"totalDuration", DurationText(record.total)},
        {"totalSeconds", Seconds(record.total)},
        {"written", WrittenText(record)},
        {"driveMap", Hex(record.driveMap, 4)},
        {"drives", map},
        {"badBlocks", badBlocks},
    };
}

std::string RecordText(const ResultRecord& record) {
    const bool extended = record.form == RecordForm::Extended;
    std::string text = std::string("TALQ result record, ") + (extended ? "extended" : "compact") +
                       " form (format " + FormatText(record) + ")\n";
    text += Line("Drive", std::to_string(record.position) + " (" + kPositionNames[record.position] + ")");
    text += Line("Model", Printable(record.model));
    text += Line("Serial number", Printable(record.serial));
    text += Line("Firmware", Printable(record.firmware));
    text += Line("Error code", Printable(ShownCode(record)));
    text += Line("Status", record.StatusWord());
    text += Line("QUICK TEST", TestLine(record.quick));
    text += Line("COMPREHENSIVE TEST", TestLine(record.comprehensive));
    text += Line("Total duration", DurationText(record.total));
    text += Line("Written", WrittenText(record));
    text += Line("Drive map", DriveMapText(record));
    // Two separate numbers: the count stored in the record and the entries read from its log. The
    // decoder does not require them to agree.
    text += Line("Bad blocks", std::to_string(record.badBlockCount) + " found by the last test, " +
                                   std::to_string(record.badBlocks.size()) + " in the log");
    return text + BadBlockLines(record);
}

}  // namespace record
