// The texts of the configuration list: one row per drive position, written
// at discovery and again after a test on the drive.
//
// Every row starts with the prefix "  Drive N: ".  Rows of a supported drive
// lay out the model, the serial number and two columns (STATUS and CODE)
// under the list's heading; the model field is 27 characters wide for the
// families in kNarrowModelFamilies and 29 for all others, and the blanks
// between the serial number and the STATUS column differ by the same two
// characters, so that a 12-character serial number in the narrow layout and
// an 8-character one in the wide layout end up in the same columns.
#pragma once

#include <cstdint>

#include "drive/family.h"

namespace rows {

// Room for the longest row (72 characters, after a test) and its NUL.
constexpr int kRowTextSize = 73;
// The "None" row of an empty position is padded to the heading's length.
constexpr int kNoneRowLength = 71;

constexpr int kNarrowModelField = 27;
constexpr int kWideModelField = 29;
constexpr int kSerialField = 12;

constexpr FamilyCode kNarrowModelFamilies[] = {3160, 3171, 2514, 2515, 2516, 2517, 2518};

inline constexpr char kHeading[] =
    "  DRIVE NO.       MODEL                SERIAL NO.   STATUS    CODE     ";
inline constexpr char kOtherSupplierText[] = "HDD (Other Supplier)";
inline constexpr char kUnsupportedText[] = "NOT-SUPPORTED ZORVALE HDD";

inline constexpr char kStatusPass[] = "PASS";
inline constexpr char kStatusFail[] = "FAIL";
inline constexpr char kStatusDone[] = "DONE";  // restorable bad blocks were found

// "  Drive N: None" padded with blanks to kNoneRowLength characters.
void WriteNoneRow(char* row, int position);
// The prefix followed by a fixed text (kOtherSupplierText, kUnsupportedText).
void WriteTextRow(char* row, int position, const char* text);
// A supported drive before any test: model, serial number and two N/A fields.
void WriteDiscoveryRow(char* row, int position, const char* model, const char* serial,
                       FamilyCode family);

// What a row after a test shows in its STATUS and CODE columns.
struct TestedColumns {
    const char* status;  // kStatusPass, kStatusFail or kStatusDone
    uint16_t errorCode;  // shown as "%X"
    char suffix[2];      // the two characters that follow the code
};
void WriteTestedRow(char* row, int position, const char* model, const char* serial,
                    FamilyCode family, const TestedColumns& columns);

}  // namespace rows
