/*
 * Fills the 512-byte IDENTIFY DEVICE sector from a drive's configuration and its current settings.
 * BuildIdentifyData clears the buffer, derives the CHS geometry from the sector count, then stores
 * the fields by word number through PutWord and PutString, which hold the byte-order rules.
 * CommandSets runs twice, once for what the drive supports and once for what is switched on now.
 * The checksum goes in last because it covers the 511 bytes before it.
 */
#include "sim/drive/identify_data.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// Word numbers and values of the answer.
constexpr int kWordGeneral = 0;
constexpr int kWordCylinders = 1;
constexpr int kWordHeads = 3;
constexpr int kWordSectorsPerTrack = 6;
constexpr int kWordSerial = 10;          // 10 words
constexpr int kWordBufferType = 20;
constexpr int kWordBufferSize = 21;
constexpr int kWordEccBytes = 22;
constexpr int kWordFirmware = 23;        // 4 words
constexpr int kWordModel = 27;           // 20 words
constexpr int kWordMaxMultiple = 47;
constexpr int kWordCapabilities = 49;
constexpr int kWordCapabilities2 = 50;
constexpr int kWordPioTiming = 51;
constexpr int kWordDmaTiming = 52;
constexpr int kWordValidity = 53;
constexpr int kWordCurrentCylinders = 54;
constexpr int kWordCurrentHeads = 55;
constexpr int kWordCurrentSectors = 56;
constexpr int kWordCurrentCapacity = 57;  // 2 words
constexpr int kWordMultipleSetting = 59;
constexpr int kWordTotalSectors = 60;     // 2 words
constexpr int kWordMultiwordDma = 63;
constexpr int kWordAdvancedPio = 64;
constexpr int kWordCycleTimes = 65;       // 65..68
constexpr int kWordMajorVersion = 80;
constexpr int kWordMinorVersion = 81;
constexpr int kWordSupported = 82;        // 82..84
constexpr int kWordEnabled = 85;          // 85..87
constexpr int kWordUltraDma = 88;
constexpr int kWordVariant = 144;         // vendor-specific; low byte is the variant byte
constexpr int kWordIntegrity = 255;

constexpr uint16_t kGeneralFixedDevice = 0x0040;
constexpr uint16_t kBufferDualPortedCache = 0x0003;
// Counted in 512-byte sectors: 0800h = 2048, and 2048 * 512 = 1,048,576 bytes.
constexpr uint16_t kBufferSectors = 0x0800;   // 1 MB cache
constexpr uint16_t kMultiple16 = 0x8010;
constexpr uint16_t kCapLbaDmaIordy = 0x0F00;
constexpr uint16_t kCapabilities2 = 0x4000;
constexpr uint16_t kPioMode2Timing = 0x0200;
// Bit 0 vouches for words 54 to 58, bit 1 for words 64 to 70 and bit 2 for word 88, so a change to
// which of those words are filled belongs here too.
constexpr uint16_t kValidity54To58And64To70And88 = 0x0007;
// Bit 8 marks the setting as valid; the low byte, 10h = 16 sectors, must not exceed the maximum in
// kMultiple16.
constexpr uint16_t kMultipleSetting16 = 0x0110;
constexpr uint16_t kMultiwordDma0To2 = 0x0007;
constexpr uint16_t kPioModes3And4 = 0x0003;
constexpr uint16_t kCycleTime120ns = 120;
constexpr uint16_t kAta4To7 = 0x00F0;
constexpr uint16_t kSetSmart = 0x0001;
constexpr uint16_t kSetPowerManagement = 0x0008;
constexpr uint16_t kSetWriteCache = 0x0020;
constexpr uint16_t kSetLookAhead = 0x0040;
constexpr uint16_t kSetNop = 0x4000;
constexpr uint16_t kWord83 = 0x5000;  // valid, FLUSH CACHE
constexpr uint16_t kWord84 = 0x4000;  // valid
constexpr uint16_t kUltraDma0To5 = 0x003F;
constexpr uint8_t kIntegritySignature = 0xA5;

// Word n lies at bytes 2n and 2n + 1, low byte first whatever the host's byte order: 1234h in word
// 60 puts 34h in byte 120 and 12h in byte 121. The word must be 0 to 255 to stay inside the
// sector.
void PutWord(uint8_t* data, int word, uint16_t value) {
    data[2 * word] = static_cast<uint8_t>(value);
    data[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

// ATA strings: blank-padded, two characters a word, the first in the high byte.
void PutString(uint8_t* data, int word, int words, const std::string& text) {
    // Runs over the field and not the text, so a short text is padded to the end and a long one is
    // cut at words * 2 characters.
    for (int i = 0; i < words * 2; ++i) {
        const char c = i < static_cast<int>(text.size()) ? text[i] : ' ';
        // i ^ 1 swaps the two bytes of a word: "AB" at word 27 puts 'A' in byte 55 and 'B' in byte
        // 54.
        data[2 * word + (i ^ 1)] = static_cast<uint8_t>(c);
    }
}

// With `enabled` false the result is the supported set, and the switches are ignored; with it true
// a switchable feature counts only while it is on. With SMART supported and only the write cache
// off, the two answers are 4069h and 4049h.
uint16_t CommandSets(const DriveConfig& config, bool smart, const IdentifySettings& settings,
                     bool enabled) {
    uint16_t sets = kSetPowerManagement | kSetNop;
    // Support is tested first, so a drive without SMART never shows it as enabled, whatever the
    // setting says.
    if (config.smart.supported && (!enabled || smart)) sets |= kSetSmart;
    if (!enabled || settings.writeCacheEnabled) sets |= kSetWriteCache;
    if (!enabled || settings.lookAheadEnabled) sets |= kSetLookAhead;
    return sets;
}

}  // namespace

Geometry GeometryOf(uint32_t sectors) {
    constexpr uint32_t kHeads = 16;
    constexpr uint32_t kSectorsPerTrack = 63;
    constexpr uint32_t kMaxCylinders = 16383;
    // A cylinder is 16 * 63 = 1008 sectors and a partial one is dropped, so fewer than 1008
    // sectors give 0 cylinders. 20,000,000 sectors give 19841, cut to 16383; the cap also keeps
    // the value within the 16-bit field.
    const uint32_t cylinders = std::min(sectors / (kHeads * kSectorsPerTrack), kMaxCylinders);
    return Geometry{static_cast<uint16_t>(cylinders), kHeads, kSectorsPerTrack};
}

void BuildIdentifyData(const DriveConfig& config, const IdentifySettings& settings,
                       uint8_t data[512]) {
    // Words not stored below must read as zero, and the caller's buffer may hold old data.
    std::memset(data, 0, 512);
    const Geometry geometry = GeometryOf(config.sectors);
    // What CHS addressing reaches, which can be less than config.sectors. At the cap it is 16383 *
    // 1008 = 16,514,064 = FBFC10h, so word 57 gets FC10h and word 58 gets 00FBh.
    const uint32_t chsCapacity =
        static_cast<uint32_t>(geometry.cylinders) * geometry.heads * geometry.sectorsPerTrack;

    PutWord(data, kWordGeneral, kGeneralFixedDevice);
    PutWord(data, kWordCylinders, geometry.cylinders);
    PutWord(data, kWordHeads, geometry.heads);
    PutWord(data, kWordSectorsPerTrack, geometry.sectorsPerTrack);
    PutString(data, kWordSerial, 10, config.serial);
    PutWord(data, kWordBufferType, kBufferDualPortedCache);
    PutWord(data, kWordBufferSize, kBufferSectors);
    // Matches the four check bytes per sector that MediaStore keeps for WRITE LONG.
    PutWord(data, kWordEccBytes, 4);
    PutString(data, kWordFirmware, 4, config.firmware);
    PutString(data, kWordModel, 20, config.model);
    PutWord(data, kWordMaxMultiple, kMultiple16);
    PutWord(data, kWordCapabilities, kCapLbaDmaIordy);
    PutWord(data, kWordCapabilities2, kCapabilities2);
    PutWord(data, kWordPioTiming, kPioMode2Timing);
    PutWord(data, kWordDmaTiming, kPioMode2Timing);
    PutWord(data, kWordValidity, kValidity54To58And64To70And88);
    PutWord(data, kWordCurrentCylinders, geometry.cylinders);
    PutWord(data, kWordCurrentHeads, geometry.heads);
    PutWord(data, kWordCurrentSectors, geometry.sectorsPerTrack);
    PutWord(data, kWordCurrentCapacity, static_cast<uint16_t>(chsCapacity));
    PutWord(data, kWordCurrentCapacity + 1, static_cast<uint16_t>(chsCapacity >> 16));
    PutWord(data, kWordMultipleSetting, kMultipleSetting16);
    // The full LBA capacity, low word first, without the cylinder cap that limits words 57 and 58.
    PutWord(data, kWordTotalSectors, static_cast<uint16_t>(config.sectors));
    PutWord(data, kWordTotalSectors + 1, static_cast<uint16_t>(config.sectors >> 16));
    PutWord(data, kWordMultiwordDma, kMultiwordDma0To2);
    PutWord(data, kWordAdvancedPio, kPioModes3And4);
    for (int i = 0; i < 4; ++i) PutWord(data, kWordCycleTimes + i, kCycleTime120ns);
    PutWord(data, kWordMajorVersion, kAta4To7);
    PutWord(data, kWordMinorVersion, 0);
    PutWord(data, kWordSupported, CommandSets(config, settings.smartEnabled, settings, false));
    PutWord(data, kWordSupported + 1, kWord83);
    PutWord(data, kWordSupported + 2, kWord84);
    PutWord(data, kWordEnabled, CommandSets(config, settings.smartEnabled, settings, true));
    PutWord(data, kWordEnabled + 1, kWord83);
    PutWord(data, kWordEnabled + 2, kWord84);
    PutWord(data, kWordUltraDma, kUltraDma0To5);
    PutWord(data, kWordVariant, config.variantByte);

    // Word 255: signature A5h and a checksum byte that makes all 512 bytes
    // sum to zero.
    data[2 * kWordIntegrity] = kIntegritySignature;
    // The sum wraps modulo 256 and includes the signature in byte 510, so no byte may change after
    // this. A sum of 3Ch stores C4h; a sum of 0 gives 100h, which the cast turns into 0.
    uint8_t sum = 0;
    for (int i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    data[511] = static_cast<uint8_t>(0x100 - sum);
}

}  // namespace sim
