#include "outcome_fixture.h"

#include <cstdio>
#include <fstream>
#include <ostream>

#include "support/ata_wire.h"
#include "support/rule_builder.h"
#include "ui/colors.h"

namespace outcome_test {

namespace {

// Reads one picture file: a line naming the information line's row, the 25
// character rows, an empty line, the 25 colour rows.
DialogPicture ReadPicture(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.txt", number);
    const std::string path = std::string(TALQ_SOURCE_DIR) + "/tests/outcome/dialogs/" + name;
    std::ifstream file(path);
    DialogPicture picture;
    std::string line;
    if (!std::getline(file, line)) {
        ADD_FAILURE() << "no picture " << path;
        return picture;
    }
    if (line.rfind("information line: row ", 0) == 0) picture.infoRow = std::stoi(line.substr(22));
    std::vector<std::string> rows;
    while (std::getline(file, line)) {
        if (!line.empty()) rows.push_back(line);
    }
    if (rows.size() != 2 * platform::kScreenRows) {
        ADD_FAILURE() << path << ": " << rows.size() << " rows";
        return picture;
    }
    picture.chars = picture.colours = "\n";
    for (int row = 0; row < platform::kScreenRows; ++row) {
        picture.charRows.push_back(rows[row]);
        picture.chars += rows[row] + "\n";
        picture.colours += rows[platform::kScreenRows + row] + "\n";
    }
    return picture;
}

}  // namespace

sim::DriveConfig RefusingRecordAfter(sim::DriveConfig drive, int stored) {
    if (stored < 0) return drive;
    sim::FaultRule refusal = test::Refuses(
        {{wire::kOpWriteCompactLog, std::nullopt}, {wire::kOpWriteLogArea, std::nullopt}});
    refusal.nth = static_cast<uint32_t>(stored + 1);
    refusal.onward = true;
    refusal.error = wire::kErrorAbrt;
    drive.faultRules.push_back(refusal);
    return drive;
}

// ' ' is not used: a blank and light gray on black would read alike.
const test::Legend kDialogColours = {
    {'.', ui::Attr(ui::kLightGray, ui::kBlack)},  // the shadow, and rows the dialog leaves
    {'w', ui::Attr(ui::kBlack, ui::kLightGray)},
    {'r', ui::Attr(ui::kRed, ui::kLightGray)},
    {'d', ui::Attr(ui::kDarkGray, ui::kLightGray)},
    {'g', ui::Attr(ui::kGreen, ui::kLightGray)},
    {'b', ui::Attr(ui::kLightBlue, ui::kLightGray)},  // the desk's shade
    {'B', ui::Attr(ui::kBlack, ui::kGreen)},          // a button's bar and label
    {'Y', ui::Attr(ui::kYellow, ui::kGreen)},         // the focused button's label
};

const DialogPicture& Picture(int number) {
    static const std::vector<DialogPicture> pictures = [] {
        std::vector<DialogPicture> all;
        for (int n = 1; n <= kDialogCount; ++n) all.push_back(ReadPicture(n));
        return all;
    }();
    return pictures.at(static_cast<size_t>(number - 1));
}

void OutcomeTest::Booted() {
    waits_.clear();
    machine->beforeKeyWait = [this] {
        waits_.push_back({test::Screen::Of(machine->TextMemory()), StoredOn(machine->DriveAt(0))});
    };
}

std::string OutcomeTest::TextOn(const test::Screen& screen, int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length && column + i <= 80; ++i) {
        text += static_cast<char>(screen.Char(column + i, row));
    }
    return text;
}

// The dialog whose title and message rows (8 to 16) stand on the screen as
// in its picture; the information line differs from run to run.
int OutcomeTest::DialogOn(const test::Screen& screen) {
    for (int number = 1; number <= kDialogCount; ++number) {
        const DialogPicture& picture = Picture(number);
        if (picture.charRows.empty()) continue;
        bool same = true;
        for (int row = 8; row <= 16 && same; ++row) {
            if (row == picture.infoRow) continue;
            same = test::CharPicture(screen, {1, row, 80, row}) == "\n" + picture.charRows[row - 1] + "\n";
        }
        if (same) return number;
    }
    return 0;
}

std::vector<int> OutcomeTest::Dialogs() const {
    std::vector<int> numbers;
    for (const auto& wait : waits_) {
        const int number = DialogOn(wait.screen);
        if (number != 0) numbers.push_back(number);
    }
    return numbers;
}

const Wait& OutcomeTest::At(int number) const {
    for (const auto& wait : waits_) {
        if (DialogOn(wait.screen) == number) return wait;
    }
    ADD_FAILURE() << "dialog " << number << " never waited for a key";
    static const Wait kNone{};
    return kNone;
}

}  // namespace outcome_test
