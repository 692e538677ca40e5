// The supported-model table: model-name patterns and the family code each
// one gives.  The first row whose pattern matches the model wins.
#pragma once

#include <cstdint>

#include "drive/family.h"

// One row as the table stores it: a NUL-padded pattern and the family code,
// low byte first.  A lowercase x marks a position that varies within a
// family; it never lies inside the compared prefix.
struct ModelEntry {
    char pattern[25];
    uint8_t family[2];

    constexpr FamilyCode Family() const {
        return static_cast<FamilyCode>(family[0] | (family[1] << 8));
    }
};
static_assert(sizeof(ModelEntry) == 27);

constexpr int kModelTableRows = 34;
extern const ModelEntry ModelTable[kModelTableRows];

// Characters of the model compared for a row: the series that maps single
// models to different families (rows 7 to 12) compares up to the 17th
// character, the suffix letter; every other row compares 12.
int ModelCompareLength(int row);

// Compares `model` with row `row` over the row's length, ignoring letter
// case and stopping early where both end together.
bool ModelMatchesRow(const char* model, int row);

// The first matching row, or -1 when none matches.
int FindModelRow(const char* model);

// The model text begins with the maker's name, compared exactly: another
// supplier's drive whose model happens to spell it in other letter case is
// not one of ours.
bool IsMakersModel(const char* model);
