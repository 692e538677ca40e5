#include "app/drive_rows.h"

#include <cstring>

#include "platform/format.h"

namespace rows {

namespace {

// Blanks between the serial number and the STATUS column, by layout.
constexpr char kNarrowGap[] = "   ";
constexpr char kWideGap[] = "     ";
constexpr char kNotAvailable[] = "N/A      N/A";
constexpr char kCodeGap[] = "     ";

// Appends to a row without ever passing its end.
class RowWriter {
public:
    explicit RowWriter(char* row) : row_(row) { row_[0] = '\0'; }

    void Text(const char* text, int limit = kRowTextSize) {
        for (int i = 0; i < limit && text[i] != '\0'; ++i) Char(text[i]);
    }
    void Char(char c) {
        if (length_ >= kRowTextSize - 1) return;
        row_[length_++] = c;
        row_[length_] = '\0';
    }
    void PadTo(int length) {
        while (length_ < length) Char(' ');
    }

private:
    char* row_;
    int length_ = 0;
};

void Prefix(RowWriter& out, int position) {
    char prefix[16];
    platform::Format(prefix, sizeof prefix, "  Drive %d: ", position);
    out.Text(prefix);
}

bool Narrow(FamilyCode family) { return InFamilies(family, kNarrowModelFamilies); }

// The model field and the serial number, common to both supported layouts.
// The drive sends its serial number right-aligned in 20 characters, so the
// leading blanks are skipped before the first 12 characters are taken.
void ModelAndSerial(RowWriter& out, int position, const char* model, const char* serial,
                    FamilyCode family) {
    Prefix(out, position);
    out.Text(model, Narrow(family) ? kNarrowModelField : kWideModelField);
    while (*serial == ' ') ++serial;
    out.Text(serial, kSerialField);
    out.Text(Narrow(family) ? kNarrowGap : kWideGap);
}

}  // namespace

void WriteNoneRow(char* row, int position) {
    RowWriter out(row);
    Prefix(out, position);
    out.Text("None");
    out.PadTo(kNoneRowLength);
}

void WriteTextRow(char* row, int position, const char* text) {
    RowWriter out(row);
    Prefix(out, position);
    out.Text(text);
}

void WriteDiscoveryRow(char* row, int position, const char* model, const char* serial,
                       FamilyCode family) {
    RowWriter out(row);
    ModelAndSerial(out, position, model, serial, family);
    out.Text(kNotAvailable);
}

void WriteTestedRow(char* row, int position, const char* model, const char* serial,
                    FamilyCode family, const TestedColumns& columns) {
    RowWriter out(row);
    ModelAndSerial(out, position, model, serial, family);
    out.Text(columns.status);
    out.Text(kCodeGap);
    char code[8];
    platform::Format(code, sizeof code, "%X", columns.errorCode);
    out.Text(code);
    // A suffix character the record never received cannot be shown.
    for (char c : columns.suffix) {
        if (c != '\0') out.Char(c);
    }
}

}  // namespace rows
