#include "drive/compact_location.h"

#include "drive/shared_types.h"

namespace {

// The compact record's location is derived from these sense bytes.
constexpr int kSenseLocation18 = 18;
constexpr int kSenseLocation19 = 19;
constexpr int kSenseLocation20 = 20;
constexpr uint8_t kLocationMidAdd = 3;
// Fixed locations of the letter variants.
constexpr uint8_t kLetterVariantMidW = 0xD8;
constexpr uint8_t kLetterVariantMid = 0xE0;
constexpr uint8_t kLetterVariantAMidW = 0xB2;
// The suffix letter that marks the W variant is the model's 17th character.
constexpr int kVariantLetterIndex = 16;
constexpr char kVariantLetter = 'W';

uint8_t PlusThree(uint8_t value) { return static_cast<uint8_t>(value + kLocationMidAdd); }

}  // namespace

// The addition is 8-bit: a mid byte past FFh wraps and carries nothing into high.
CompactLogRegisters CompactLogRegistersOf(FamilyCode family, const char* model,
                                          const uint8_t* sense, int position) {
    CompactLogRegisters r{};
    const bool letterW = model[kVariantLetterIndex] == kVariantLetter;
    const bool variantAW = family == family::kLetterVariantA && letterW;
    if (family == family::kLetterVariantB) {
        r.lbaHigh = 0x00;
        r.lbaMid = letterW ? kLetterVariantMidW : kLetterVariantMid;
    } else if (variantAW) {
        r.lbaHigh = 0x00;
        r.lbaMid = kLetterVariantAMidW;
    } else if (InFamilies(family, family::kLocationFromSense19)) {
        r.lbaHigh = sense[kSenseLocation19];
        r.lbaMid = PlusThree(sense[kSenseLocation20]);
    } else {
        r.lbaHigh = sense[kSenseLocation18];
        r.lbaMid = PlusThree(sense[kSenseLocation19]);
    }
    r.sectorCount = InFamilies(family, family::kCompactCountOne) ? 0x01 : 0x00;
    const uint8_t bit = DeviceBit(position);
    if (variantAW || InFamilies(family, family::kCompactDeviceChs)) {
        r.device = ata::kDeviceChsBase | bit;
    } else if (InFamilies(family, family::kCompactDeviceOld)) {
        r.device = ata::kDeviceCompactOld | bit;
    } else {
        r.device = ata::kDeviceLbaBase | bit;
    }
    return r;
}
