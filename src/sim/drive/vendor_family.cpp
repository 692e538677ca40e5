/*
 * Turns a model string into a family code and a family code into the personality the vendor
 * commands consult. FamilyOfModel looks the series up in kSeries; PersonalityOf starts from the
 * defaults in FamilyPersonality and changes only what a family does differently. The two are
 * separate because a configured family code can replace the looked-up one, while the model still
 * decides the W variant.
 */
#include "sim/drive/vendor_family.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace sim {
namespace {

constexpr const char kMaker[] = "ZORVALE ";
// Without the terminating null: 8 characters, so the series is characters 8 to 11 of the model.
constexpr size_t kMakerLength = sizeof(kMaker) - 1;
constexpr size_t kSeriesLength = 4;
constexpr size_t kVariantIndex = 16;  // the 17th character: W for the W variants

struct SeriesRow {
    const char* series;
    uint16_t family;
    uint16_t wFamily;  // family of the W variant, 0: the same
};

constexpr SeriesRow kSeries[] = {
    {"K738", 3095, 0}, {"K739", 3095, 0}, {"KRQ6", 3105, 0}, {"KRZ6", 3115, 0},
    {"KRY6", 3125, 0}, {"KRV6", 3135, 0}, {"KRN6", 3145, 0}, {"KRS6", 3150, 3155},
    {"KRL6", 3160, 0}, {"KRJ6", 3171, 0}, {"K945", 2506, 0}, {"K940", 2507, 0},
    {"KWE4", 2508, 0}, {"KWG4", 2508, 0}, {"KWJ4", 2509, 0}, {"KWL4", 2509, 0},
    {"KWP4", 2510, 0}, {"KWR4", 2510, 0}, {"KWS4", 2511, 0}, {"KWV4", 2511, 0},
    {"KWY4", 2512, 0}, {"KWZ4", 2512, 0}, {"KWB4", 2513, 0}, {"KWC4", 2513, 0},
    {"KWD4", 2514, 0}, {"KWF4", 2515, 0}, {"KWK4", 2516, 0}, {"KWN4", 2517, 0},
    {"KWQ4", 2518, 0},
};

bool In(uint16_t family, std::initializer_list<uint16_t> set) {
    return std::find(set.begin(), set.end(), family) != set.end();
}

bool Between(uint16_t family, uint16_t low, uint16_t high) { return family >= low && family <= high; }

std::string Upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsWVariant(const std::string& model) {
    return model.size() > kVariantIndex && std::toupper(static_cast<unsigned char>(model[kVariantIndex])) == 'W';
}

}  // namespace

uint16_t FamilyOfModel(const std::string& model) {
    const std::string upper = Upper(model);
    // A model shorter than the maker's name compares unequal and leaves here, so the substr below
    // never starts past the end. A bare maker name gives an empty series, which matches no row.
    if (upper.compare(0, kMakerLength, kMaker) != 0) return 0;
    const std::string series = upper.substr(kMakerLength, kSeriesLength);
    for (const SeriesRow& row : kSeries) {
        // KRS6 is the one series with two codes: 3155 with a W at index 16, else 3150.
        if (series == row.series) return row.wFamily != 0 && IsWVariant(model) ? row.wFamily : row.family;
    }
    return 0;
}

FamilyPersonality PersonalityOf(uint16_t family, const std::string& model) {
    FamilyPersonality p;
    // Code 0 still gets the default layout; the vendor commands test the code itself to refuse.
    p.code = family;
    const bool extendedFamily = In(family, {3171, 2515, 2516, 2517, 2518});

    // The qualifier follows the ASC, so here it moves to byte 13, and to byte 6 for the extended
    // families.
    if (In(family, {3095, 3105, 2506, 2507, 2508, 2509})) {
        p.senseKeyByte = 2;
        p.senseAscByte = 12;
    } else if (extendedFamily) {
        p.senseKeyByte = 4;
        p.senseAscByte = 5;
    }

    if (Between(family, 2506, 2511) || In(family, {3095, 3105, 3115, 3125, 3135})) p.errorListPage = 0x0F;
    // Entries start at byte 256 of a 4096-byte page, so a stride of 256 leaves room for 15 of them
    // and the default 128 for 30.
    if (Between(family, 2506, 2512) || In(family, {3095, 3105, 3115, 3125, 3135, 3145, 3150, 3155})) {
        p.entryStride = 256;
    }
    if (extendedFamily) {
        p.entryKeyByte = 4;
        p.entryAscByte = 5;
        p.entryAscqByte = 6;
        p.logForm = LogForm::Extended;
    }

    const bool w = IsWVariant(model);
    // With Fixed, the sense sector carries no location bytes, so the host has to know these
    // addresses.
    if (family == 3135) {
        p.locationReport = LocationReport::Fixed;
        p.locationHigh = 0x00;
        p.locationMid = w ? 0xD8 : 0xE0;
    } else if (family == 3125 && w) {
        p.locationReport = LocationReport::Fixed;
        p.locationHigh = 0x00;
        p.locationMid = 0xB2;
    } else if (In(family, {3145, 3150, 3155, 3160})) {
        // The location stays at the default 02h / 13h; bytes 19 and 20 then report 02h and 10h.
        p.locationReport = LocationReport::Bytes19And20;
    }
    return p;
}

}  // namespace sim
