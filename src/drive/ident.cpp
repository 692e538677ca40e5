#include "drive/ident.h"

#include <cstring>

#include "drive/app_link.h"
#include "drive/model_table.h"

namespace {

uint16_t Word(const uint8_t* data, int n) {
    return static_cast<uint16_t>(data[2 * n] | (data[2 * n + 1] << 8));
}

uint32_t DoubleWord(const uint8_t* data, int lowWord) {
    return static_cast<uint32_t>(Word(data, lowWord + 1)) * 65536u + Word(data, lowWord);
}

// ATA strings carry the first character of each pair in the high byte.
void UnpackString(const uint8_t* data, int firstWord, int chars, char* out) {
    std::memset(out, 0, static_cast<size_t>(chars) + 1);
    for (int i = 0; i < chars / 2; ++i) {
        const uint16_t w = Word(data, firstWord + i);
        out[2 * i] = static_cast<char>(w >> 8);
        out[2 * i + 1] = static_cast<char>(w & 0xFF);
    }
}

// Word positions of the IDENTIFY data.
constexpr int kWordSerial = 10;
constexpr int kWordFirmware = 23;
constexpr int kWordModel = 27;

// High nibble of the variant byte that tells the two shared-name families apart.
constexpr uint8_t kVariantNibbleMask = 0xF0;
constexpr uint8_t kVariantLowA = 0x20;
constexpr uint8_t kVariantLowB = 0x80;
constexpr uint8_t kVariantHigh = 0x30;

}  // namespace

bool CIdent::IdentifyDevice(int position) {
    LoadTaskFile(0x00, ata::kIdentifySectorCount, ata::kIdentifyLbaLow, 0x00, 0x00,
                 DeviceNoAddress(position), ata::kCmdIdentify);
    return IssueCommand(ChannelOf(position), DataIn);
}

void CIdent::ParseNumericWords(const uint8_t* data) {
    logicalCylinders = Word(data, 1);
    logicalHeads = Word(data, 3);
    sectorsPerTrack = Word(data, 6);
    longEccBytes = Word(data, 22);
    maxMultipleSectors = Word(data, 47);
    pioTimingMode = Word(data, 51);
    fieldValidity = Word(data, 53);
    currentCylinders = Word(data, 54);
    currentHeads = Word(data, 55);
    currentSectorsPerTrack = Word(data, 56);
    currentCapacity = DoubleWord(data, 57);
    multipleSetting = Word(data, 59);
    totalSectors = DoubleWord(data, 60);
    multiwordDmaModes = Word(data, 63);
    advancedPioModes = Word(data, 64);
    dmaCycleMinimum = Word(data, 65);
    dmaCycleRecommended = Word(data, 66);
    pioCycleMinimum = Word(data, 67);
    pioCycleIordy = Word(data, 68);
    majorVersion = Word(data, 80);
    minorVersion = Word(data, 81);
    commandSetsSupported[0] = Word(data, 82);
    commandSetsSupported[1] = Word(data, 83);
    commandSetsEnabled[0] = Word(data, 85);
    commandSetsEnabled[1] = Word(data, 86);
    ultraDmaModes = Word(data, 88);
    securityStatus = Word(data, 128);
}

void CIdent::ParseIdentifyData() {
    const uint8_t* data = readBuffer;
    ParseNumericWords(data);
    UnpackString(data, kWordSerial, kSerialChars, serial);
    UnpackString(data, kWordFirmware, kFirmwareChars, firmware);
    UnpackString(data, kWordModel, kModelChars, model);
    std::memset(modelKey, 0, sizeof(modelKey));
    std::memcpy(modelKey, model, kModelKeyChars);
    MatchModelTable();
    variantByte = data[kVariantByteOffset];
    DecideVariant();
}

// When no row matches, familyCode keeps its previous value: notSupported
// tells that it means nothing.
void CIdent::MatchModelTable() {
    notSupported = 1;
    const int row = FindModelRow(modelKey);
    if (row < 0) return;
    notSupported = 0;
    familyCode = ModelTable[row].Family();
}

// The two families share their model names; the drive's variant byte says
// which one it is, and an unknown variant is not supported.
void CIdent::DecideVariant() {
    if (familyCode != family::kVariantLow && familyCode != family::kVariantHigh) return;
    const uint8_t nibble = variantByte & kVariantNibbleMask;
    if (nibble == kVariantLowA || nibble == kVariantLowB) {
        familyCode = family::kVariantLow;
    } else if (nibble == kVariantHigh) {
        familyCode = family::kVariantHigh;
    } else {
        notSupported = 1;
        familyCode = family::kRejected;
    }
}

// No device is selected before the ready wait: after a reset the channel
// answers for the device it selects itself.
bool CIdent::ResetDevice(int position) {
    const uint8_t channel = ChannelOf(position);
    SoftReset(channel);
    if (!WaitReady(channel)) {
        SetError(channel, KindDeviceNotReady);
        return false;
    }
    if (applink::AbortConfirmed(*this)) return true;
    ReadResultRegisters(channel);
    return true;
}

bool CIdent::IdentifyAndParse(int position) {
    if (!IdentifyDevice(position)) return false;
    if (applink::AbortConfirmed(*this)) return true;
    ParseIdentifyData();
    applink::AbortConfirmed(*this);
    return true;
}
