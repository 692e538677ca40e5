/*
 * Turns raw sense bytes into a SenseInfo. ParseSense picks a parser by the response code: the
 * descriptor parser walks a list to find the ATA registers, the fixed parser takes them from set
 * offsets or else reads INFORMATION as a number. The flags present, hasRegisters and
 * hasInformation tell which parts were filled in.
 */
#include "passthrough/sense_data.h"

namespace passthrough {
namespace {

constexpr uint8_t kResponseCodeMask = 0x7F;
constexpr uint8_t kFixedValid = 0x80;  // byte 0 of fixed sense: INFORMATION is valid
constexpr uint8_t kSenseKeyMask = 0x0F;
constexpr size_t kDescriptorHeaderBytes = 8;
constexpr size_t kAtaStatusReturnBytes = 14;  // code, length 0Ch, then 12 bytes
constexpr size_t kFixedSatBytes = 12;         // through LBA high at byte 11

// ATA Status Return descriptor: byte 3 error, 5 count, 7 LBA low, 9 mid,
// 11 high, 12 device, 13 status (the even bytes before them are the upper
// halves of a 48-bit command).
void ReadStatusReturn(const uint8_t* d, SenseInfo* info) {
    info->hasRegisters = true;
    info->registers = {d[3], d[5], d[7], d[9], d[11], d[12], d[13]};
}

void ParseDescriptors(const uint8_t* sense, size_t length, SenseInfo* info) {
    info->key = sense[1] & kSenseKeyMask;
    info->asc = sense[2];
    info->ascq = sense[3];
    // Byte 7 counts the bytes behind the header: a lone status descriptor gives 8 + 14 = 22. The
    // clamp ends the walk at the bytes received when the count claims more.
    size_t end = kDescriptorHeaderBytes + sense[7];
    if (end > length) end = length;
    size_t at = kDescriptorHeaderBytes;
    while (at + 2 <= end) {
        const uint8_t code = sense[at];
        const size_t size = 2 + sense[at + 1];
        // A descriptor cut off by the end is dropped whole. As size is at least 2, the walk moves
        // on even over a descriptor of length 0.
        if (at + size > end) break;
        if (code == kDescriptorAtaStatusReturn && size >= kAtaStatusReturnBytes) {
            ReadStatusReturn(sense + at, info);
        }
        at += size;
    }
}

// INFORMATION bytes 3-6, COMMAND-SPECIFIC INFORMATION bytes 8-11.
void ParseFixed(const uint8_t* sense, size_t length, SenseInfo* info) {
    if (length > 2) info->key = sense[2] & kSenseKeyMask;
    if (length > 13) {
        info->asc = sense[12];
        info->ascq = sense[13];
    }
    if (length < 7) return;
    // With fewer than 14 bytes asc and ascq are still 0, which does not match 00h/1Dh, so short
    // sense is not taken for the SAT layout.
    const bool satLayout = info->asc == kAscAtaInformation && info->ascq == kAscqAtaInformation;
    if (satLayout && length >= kFixedSatBytes) {
        info->hasRegisters = true;
        // Same member order as in ReadStatusReturn; here device is byte 5 and status byte 4, hence
        // the jump back at the end.
        info->registers = {sense[3], sense[6], sense[9], sense[10], sense[11], sense[5], sense[4]};
        return;
    }
    if (sense[0] & kFixedValid) {
        info->hasInformation = true;
        info->information = static_cast<uint32_t>(sense[3]) << 24 |
                            static_cast<uint32_t>(sense[4]) << 16 |
                            static_cast<uint32_t>(sense[5]) << 8 | sense[6];
    }
}

}  // namespace

SenseInfo ParseSense(const uint8_t* sense, size_t length) {
    SenseInfo info;
    if (length < 4) return info;
    const uint8_t code = sense[0] & kResponseCodeMask;
    // Deferred sense is parsed like current sense, and the result does not tell them apart.
    if (code == kSenseDescriptorCurrent || code == kSenseDescriptorDeferred) {
        info.present = true;
        info.descriptorFormat = true;
        ParseDescriptors(sense, length, &info);
    } else if (code == kSenseFixedCurrent || code == kSenseFixedDeferred) {
        info.present = true;
        ParseFixed(sense, length, &info);
    }
    return info;
}

}  // namespace passthrough
