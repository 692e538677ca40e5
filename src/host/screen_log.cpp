/*
 * Turns a snapshot of text-mode screen memory into numbered, readable text and appends it to a log
 * file, first the characters as UTF-8, then the attributes as a hex grid with the same rows.
 * Without an open file, writing does nothing and reports success.
 */
#include "host/screen_log.h"

#include "host/cp437.h"
#include "platform/platform.h"

namespace host {
namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

void AppendHex(uint8_t value, std::string* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out->push_back(kDigits[value >> 4]);
    out->push_back(kDigits[value & 0x0F]);
}

}  // namespace

// Each cell takes two bytes, character first: row 0, column 3 has its character at byte 6 and its
// attribute at byte 7. `textMemory` must hold 2 * kScreenRows * kScreenColumns bytes.
std::string FormatScreen(const uint8_t* textMemory, int number, const char* reason) {
    std::string out = "--- screen " + std::to_string(number) + " (" + reason + ") ---\n";
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            AppendCp437AsUtf8(textMemory[(row * kScreenColumns + column) * 2], &out);
        }
        out.push_back('\n');
    }
    out += "--- attributes ---\n";
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            AppendHex(textMemory[(row * kScreenColumns + column) * 2 + 1], &out);
        }
        out.push_back('\n');
    }
    return out;
}

bool ScreenLog::Open(const std::string& path, std::string* error) {
    return file_.Open(kScreenLogVariable, path, OutputFile::Mode::Append, error);
}

bool ScreenLog::Write(const uint8_t* textMemory, const char* reason, std::string* error) {
    if (!file_.IsOpen()) return true;
    // The number advances only while the file is open, but also for a write that fails.
    return file_.Write(FormatScreen(textMemory, ++count_, reason), error);
}

}  // namespace host
