/*
 * Turns a drive's model text into a row of a fixed table, from which the caller takes the family
 * code. FindModelRow tries the rows in order through ModelMatchesRow, which compares a prefix
 * whose length depends on the row's index. IsMakersModel does not use the table, so a model can
 * pass it and still have no row.
 */
#include "drive/model_table.h"

#include <cstddef>
#include <cstring>

namespace {

template <size_t N>
constexpr ModelEntry Row(const char (&pattern)[N], FamilyCode code) {
    // N counts the closing NUL, so a pattern has at most 24 characters.
    static_assert(N <= sizeof(ModelEntry::pattern), "pattern longer than its field");
    ModelEntry entry{};
    for (size_t i = 0; i < N; ++i) entry.pattern[i] = pattern[i];
    // Low byte first, as Family() reads it: 3095 is 0C17h and is stored as 17h, 0Ch.
    entry.family[0] = static_cast<uint8_t>(code & 0xFF);
    entry.family[1] = static_cast<uint8_t>(code >> 8);
    return entry;
}

constexpr char kMakerName[] = "ZORVALE";
constexpr size_t kMakerNameLength = sizeof kMakerName - 1;

constexpr int kSeriesCompareLength = 12;
constexpr int kModelCompareLength = 17;
// These are zero-based indexes into ModelTable: a row added or removed ahead of the KRS6 rows must
// shift both, or EG and EW models are no longer told apart.
constexpr int kFirstSingleModelRow = 7;
constexpr int kLastSingleModelRow = 12;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const ModelEntry ModelTable[kModelTableRows] = {
    Row("ZORVALE K738xGEB", 3095),
    Row("ZORVALE K739xGEB", 3095),
    Row("ZORVALE KRQ6xxxEG", 3105),
    Row("ZORVALE KRZ6xxxEG", 3115),
    Row("ZORVALE KRY6xxxEG", 3125),
    Row("ZORVALE KRV6xxxEG", 3135),
    Row("ZORVALE KRN6xxxEG", 3145),
    Row("ZORVALE KRS6857EG", 3150),
    Row("ZORVALE KRS6809EG", 3150),
    Row("ZORVALE KRS6761EG", 3150),
    Row("ZORVALE KRS6761EW", 3155),
    Row("ZORVALE KRS6857EW", 3155),
    Row("ZORVALE KRS6809EW", 3155),
    Row("ZORVALE KRL6xxxxxxxxx", 3160),
    Row("ZORVALE KRJ6xxxxxxxxx", 3171),
    Row("ZORVALE K945xG", 2506),
    Row("ZORVALE K940xGE", 2507),
    Row("ZORVALE KWE4xxxEG", 2508),
    Row("ZORVALE KWG4xxxEG", 2508),
    Row("ZORVALE KWJ4xxxEG", 2509),
    Row("ZORVALE KWL4xxxEG", 2509),
    Row("ZORVALE KWP4xxxEG", 2510),
    Row("ZORVALE KWR4xxxEG", 2510),
    Row("ZORVALE KWS4xxxEG", 2511),
    Row("ZORVALE KWV4xxxEG", 2511),
    Row("ZORVALE KWY4xxxEG", 2512),
    Row("ZORVALE KWZ4xxxEG", 2512),
    Row("ZORVALE KWB4xxxEG", 2513),
    Row("ZORVALE KWC4xxxEG", 2513),
    Row("ZORVALE KWD4xxxEG", 2514),
    Row("ZORVALE KWF4xxxEG", 2515),
    Row("ZORVALE KWK4xxxEG", 2516),
    Row("ZORVALE KWN4xxxEG", 2517),
    Row("ZORVALE KWQ4xxxEG", 2518),
};

int ModelCompareLength(int row) {
    return (row >= kFirstSingleModelRow && row <= kLastSingleModelRow) ? kModelCompareLength
                                                                       : kSeriesCompareLength;
}

bool ModelMatchesRow(const char* model, int row) {
    const char* pattern = ModelTable[row].pattern;
    const int length = ModelCompareLength(row);
    for (int i = 0; i < length; ++i) {
        const char a = Lower(model[i]);
        if (a != Lower(pattern[i])) return false;
        // Both texts end here, since the characters were just found equal; going on would read
        // past the model's NUL.
        if (a == '\0') return true;
    }
    return true;
}

// "ZORVALE KRS6761EW" fails row 9 only at its 17th character, G against W, and matches row 10,
// family 3155.
int FindModelRow(const char* model) {
    for (int row = 0; row < kModelTableRows; ++row) {
        if (ModelMatchesRow(model, row)) return row;
    }
    return -1;
}

bool IsMakersModel(const char* model) {
    return std::strncmp(model, kMakerName, kMakerNameLength) == 0;
}
