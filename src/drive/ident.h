// CIdent: IDENTIFY DEVICE and the supported-model table.
//
// Its fields describe the drive identified last; nothing is kept per
// position (the drive records hold per-position copies of the texts).
#pragma once

#include <cstdint>

#include "ata/ata.h"
#include "drive/family.h"

class CIdent : public virtual CAta {
public:
    static constexpr int kSerialChars = 20;
    static constexpr int kFirmwareChars = 8;
    static constexpr int kModelChars = 40;
    static constexpr int kModelKeyChars = 24;
    // Byte of the IDENTIFY data holding the variant byte (low byte of the
    // vendor-specific word 144).
    static constexpr int kVariantByteOffset = 288;

    // 1 when IDENTIFY DEVICE completed.
    bool IdentifyDevice(int position);
    // Fills the fields from the first 512 bytes of readBuffer.
    void ParseIdentifyData();
    // 0 when the channel did not become ready after a soft reset.
    bool ResetDevice(int position);
    // 0 when IDENTIFY DEVICE failed.
    bool IdentifyAndParse(int position);

    // Geometry and capability words, filled for completeness.
    uint16_t logicalCylinders = 0;        // word 1
    uint16_t logicalHeads = 0;            // word 3
    uint16_t sectorsPerTrack = 0;         // word 6
    uint16_t longEccBytes = 0;            // word 22: ECC bytes of READ/WRITE LONG
    uint16_t maxMultipleSectors = 0;      // word 47
    uint16_t pioTimingMode = 0;           // word 51
    uint16_t fieldValidity = 0;           // word 53
    uint16_t currentCylinders = 0;        // word 54
    uint16_t currentHeads = 0;            // word 55
    uint16_t currentSectorsPerTrack = 0;  // word 56
    uint32_t currentCapacity = 0;         // words 57-58
    uint16_t multipleSetting = 0;         // word 59
    uint16_t multiwordDmaModes = 0;       // word 63
    uint16_t advancedPioModes = 0;        // word 64
    uint16_t dmaCycleMinimum = 0;         // word 65
    uint16_t dmaCycleRecommended = 0;     // word 66
    uint16_t pioCycleMinimum = 0;         // word 67
    uint16_t pioCycleIordy = 0;           // word 68
    uint16_t majorVersion = 0;            // word 80
    uint16_t minorVersion = 0;            // word 81
    uint16_t commandSetsSupported[2] = {};  // words 82, 83
    uint16_t commandSetsEnabled[2] = {};    // words 85, 86
    uint16_t ultraDmaModes = 0;           // word 88
    uint16_t securityStatus = 0;          // word 128

    // What the rest of the system uses.
    char serial[kSerialChars + 1] = {};      // words 10-19, as the drive sends them
    char firmware[kFirmwareChars + 1] = {};  // words 23-26
    char model[kModelChars + 1] = {};        // words 27-46
    uint32_t totalSectors = 0;               // words 60-61: user-addressable LBA sectors
    uint8_t variantByte = 0;
    char modelKey[kModelKeyChars + 1] = {};  // first 24 characters of the model
    FamilyCode familyCode = 0;
    uint8_t notSupported = 0;  // no row matches, or the variant byte rejects the model

private:
    void ParseNumericWords(const uint8_t* data);
    void MatchModelTable();
    void DecideVariant();
};
