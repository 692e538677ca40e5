// Family codes: the 16-bit number the supported-model table gives a drive.
// It selects, everywhere else, which variant of a vendor command or record
// layout the drive needs.  The codes are plain numbers (3150 is "the 3150
// family"), so the sets below list them as such.
#pragma once

#include <cstddef>
#include <cstdint>

using FamilyCode = uint16_t;

template <size_t N>
constexpr bool InFamilies(FamilyCode family, const FamilyCode (&set)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (set[i] == family) return true;
    }
    return false;
}

namespace family {

// The two families that share their model names and are told apart by the
// variant byte of the IDENTIFY data.
constexpr FamilyCode kVariantLow = 2517;
constexpr FamilyCode kVariantHigh = 2518;
constexpr FamilyCode kRejected = 0;  // variant byte not recognised

// Families whose model text has W as its 17th character in one variant.
constexpr FamilyCode kLetterVariantA = 3125;
constexpr FamilyCode kLetterVariantB = 3135;

// The extended (two-sector) result record; all others use the compact one.
constexpr FamilyCode kExtendedRecord[] = {3171, 2515, 2516, 2517, 2518};

// Where the sense key and additional sense code lie in the sense sector.
constexpr FamilyCode kSenseAt2And12[] = {3095, 3105, 2506, 2507, 2508, 2509};
constexpr FamilyCode kSenseAt4And5[] = {3171, 2515, 2516, 2517, 2518};

// Error lists: which page holds the list, where an entry's triple lies and
// how far apart the entries are.
constexpr FamilyCode kErrorListOnOldPage[] = {2506, 2507, 2508, 2509, 2510, 2511,
                                              3095, 3105, 3115, 3125, 3135};
constexpr FamilyCode kEntryTripleAt4[] = {2515, 2516, 2517, 2518, 3171};
constexpr FamilyCode kEntryStride256[] = {2506, 2507, 2508, 2509, 2510, 2511, 2512,
                                          3095, 3105, 3115, 3125, 3135, 3145, 3150, 3155};

// Compact record location and registers.
constexpr FamilyCode kLocationFromSense19[] = {3145, 3150, 3155, 3160};
constexpr FamilyCode kCompactCountOne[] = {3095, 3105, 2506, 2507, 2508, 2509};
constexpr FamilyCode kCompactDeviceChs[] = {3135, 3145, 3150, 3155, 3160, 2514};
constexpr FamilyCode kCompactDeviceOld[] = {3095, 2506, 2507};

}  // namespace family
