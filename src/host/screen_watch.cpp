/*
 * Turns one snapshot of text memory into facts kept per drive position. Look runs the row reader
 * over each line before the dialog and box readers search the joined screen, so a refusal read
 * from a row is already in place when the box reader decides whether to add its own. Rows and
 * dialogs are stored with the drive's last test command at that moment, and the Current functions
 * hand them out only while it still matches. Refusals carry no such stamp: they stay until a later
 * row replaces or clears them.
 */
#include "host/screen_watch.h"

#include <sstream>
#include <vector>

#include "platform/platform.h"

namespace host {
namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

constexpr const char* kStatusWords[] = {"PASS", "FAIL", "DONE"};

// The outcome dialogs' titles as drawn, and the word a script gets.
struct DialogTitle {
    const char* drawn;
    const char* word;
};
constexpr DialogTitle kDialogTitles[] = {
    {"P A S S", "PASS"}, {"F A I L", "FAIL"}, {"W A R N I N G", "WARNING"}};

// Why a position cannot be tested, as its row and the box refusing it say.
struct RefusalText {
    const char* text;
    const char* reason;
};
constexpr RefusalText kRefusalRows[] = {{"None", "no drive"},
                                        {"HDD (Other Supplier)", "other supplier"},
                                        {"NOT-SUPPORTED ZORVALE HDD", "unsupported model"}};
constexpr RefusalText kRefusalBoxes[] = {
    {" There is no HDD present! ", "no drive"},
    {" Cannot perform test on NON-ZORVALE HDD! ", "other supplier"},
    {" Cannot perform test on non-supported ZORVALE HDD ", "unsupported model"}};

// Cuts at the first byte outside printable ASCII, so a frame character ends the text, then strips
// spaces at both ends. Text of spaces alone gives an empty string.
std::string Trimmed(const std::string& text) {
    size_t end = 0;
    while (end < text.size() && text[end] >= 0x20 && text[end] < 0x7F) ++end;
    size_t first = 0;
    while (first < end && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
    return text.substr(first, end - first);
}

bool IsStatusWord(const std::string& token) {
    for (const char* word : kStatusWords) {
        if (token == word) return true;
    }
    return false;
}

std::string ScreenLine(const uint8_t* textMemory, int row) {
    std::string line;
    for (int column = 0; column < kScreenColumns; ++column) {
        // A cell is the character byte, then its attribute, hence the factor 2: row 1, column 0 is
        // byte 160.
        line.push_back(static_cast<char>(textMemory[(row * kScreenColumns + column) * 2]));
    }
    return line;
}

}  // namespace

// The last two words decide. A row ending "N/A N/A" gives an empty status, one ending "PASS" a
// status without a code, and one ending "FAIL 12" the status FAIL with code 12. On false, `row` is
// left untouched.
bool ParseDriveRow(const std::string& rest, ShownRow* row) {
    // The row text ends where the list's frame or backdrop begins.
    size_t end = 0;
    while (end < rest.size() && rest[end] >= 0x20 && rest[end] < 0x7F) ++end;
    std::istringstream words(rest.substr(0, end));
    std::vector<std::string> tokens;
    for (std::string token; words >> token;) tokens.push_back(token);
    if (tokens.size() >= 2 && tokens.back() == "N/A" && tokens[tokens.size() - 2] == "N/A") {
        row->status.clear();
        row->code.clear();
        return true;
    }
    if (!tokens.empty() && IsStatusWord(tokens.back())) {
        row->status = tokens.back();
        row->code.clear();
        return true;
    }
    if (tokens.size() >= 2 && IsStatusWord(tokens[tokens.size() - 2])) {
        row->status = tokens[tokens.size() - 2];
        row->code = tokens.back();
        return true;
    }
    return false;
}

void ScreenWatch::Look(const uint8_t* textMemory, const CommandWatch& ports) {
    std::string screen;
    for (int row = 0; row < kScreenRows; ++row) {
        const std::string line = ScreenLine(textMemory, row);
        ReadRows(line, ports);
        // The line break keeps a title or box text from matching across the end of one row and the
        // start of the next.
        screen += line + "\n";
    }
    ReadDialog(screen, ports);
    ReadRefusalBox(screen, ports);
}

void ScreenWatch::ReadRows(const std::string& line, const CommandWatch& ports) {
    static const std::string kPrefix = "Drive ";
    const size_t at = line.find(kPrefix);
    // Both the digit and the colon must fit in the line, which keeps the two reads below in range.
    if (at == std::string::npos || at + kPrefix.size() + 2 > line.size()) return;
    const char digit = line[at + kPrefix.size()];
    if (digit < '0' || digit > '3' || line[at + kPrefix.size() + 1] != ':') return;
    const int position = digit - '0';
    const std::string rest = line.substr(at + kPrefix.size() + 2);
    ShownRow row;
    if (!ParseDriveRow(rest, &row)) {
        // The whole trimmed text must equal an entry. Other text leaves both the stored row and
        // any earlier refusal as they were.
        for (const RefusalText& refusal : kRefusalRows) {
            if (Trimmed(rest) == refusal.text) refusals_[position] = refusal.reason;
        }
        return;
    }
    // A row with a status or N/A withdraws an earlier refusal; a box on the same screen can still
    // set a new one.
    refusals_[position].clear();
    row.seen = true;
    row.afterCommand = ports.Drive(position).lastTestCommand;
    rows_[position] = row;
}

// A dialog belongs to the drive the last test command went to.
void ScreenWatch::ReadDialog(const std::string& screen, const CommandWatch& ports) {
    const int position = ports.LastPosition();
    if (position < 0 || !ports.Drive(position).Tested()) return;
    for (const DialogTitle& title : kDialogTitles) {
        if (screen.find(title.drawn) == std::string::npos) continue;
        dialogs_[position] = {title.word, ports.Drive(position).lastTestCommand};
        return;
    }
}

// A box refusing a test is about the position the program addressed last
// (the unattended runs look at position 0 alone and show no rows first).
void ScreenWatch::ReadRefusalBox(const std::string& screen, const CommandWatch& ports) {
    const int position = ports.LastAddressed();
    // A refusal already held wins over the box's text.
    if (position < 0 || !refusals_[position].empty()) return;
    for (const RefusalText& refusal : kRefusalBoxes) {
        if (screen.find(refusal.text) != std::string::npos) refusals_[position] = refusal.reason;
    }
}

// Null until a row has been seen, and again once a newer test command goes to the drive.
// `position` must be 0 to 3, as the index is not checked.
const ShownRow* ScreenWatch::CurrentRow(int position, const CommandWatch& ports) const {
    const ShownRow& row = rows_[position];
    return row.seen && row.afterCommand == ports.Drive(position).lastTestCommand ? &row : nullptr;
}

const ShownDialog* ScreenWatch::CurrentDialog(int position, const CommandWatch& ports) const {
    const ShownDialog& dialog = dialogs_[position];
    return !dialog.title.empty() && dialog.afterCommand == ports.Drive(position).lastTestCommand
               ? &dialog
               : nullptr;
}

}  // namespace host
