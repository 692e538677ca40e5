// Switching the translation to descriptor-format sense: read the control
// mode page, set D_SENSE, write the page back.  The setting lives in the
// kernel's translation (or the bridge); nothing is written to the drive.
#include <cstring>

#include "passthrough/sat_device.h"

namespace passthrough {
namespace {

constexpr uint8_t kOpModeSense6 = 0x1A;
constexpr uint8_t kOpModeSelect6 = 0x15;
constexpr uint8_t kModeSenseDisableBlockDescriptors = 0x08;
constexpr uint8_t kModeSelectPageFormat = 0x10;
constexpr uint8_t kControlModePage = 0x0A;
constexpr uint8_t kPageCodeMask = 0x3F;
constexpr uint8_t kDescriptorSenseBit = 0x04;  // D_SENSE, byte 2 of the control page
constexpr uint8_t kModeHeader6Bytes = 4;
constexpr uint8_t kModeReplyBytes = 64;
constexpr uint32_t kModeTimeoutMs = 5000;

bool Succeeded(const ScsiResult& result) {
    return result.systemError == 0 && result.hostStatus == 0 &&
           result.scsiStatus == kScsiStatusGood;
}

ScsiRequest ModeRequest(uint8_t opcode, uint8_t byte1, uint8_t byte2, uint8_t* data,
                        uint8_t length, DataDirection direction) {
    ScsiRequest request;
    request.cdb[0] = opcode;
    request.cdb[1] = byte1;
    request.cdb[2] = byte2;
    request.cdb[4] = length;
    request.cdbLength = 6;
    request.direction = direction;
    request.data = data;
    request.dataLength = length;
    request.timeoutMs = kModeTimeoutMs;
    return request;
}

}  // namespace

bool SatDevice::EnableDescriptorSense() {
    uint8_t reply[kModeReplyBytes] = {};
    if (!Succeeded(transport_.Execute(ModeRequest(kOpModeSense6, kModeSenseDisableBlockDescriptors,
                                                  kControlModePage, reply, sizeof reply,
                                                  DataDirection::FromDevice)))) {
        return false;
    }
    const uint32_t pageAt = kModeHeader6Bytes + reply[3];
    if (pageAt + 3 > sizeof reply || (reply[pageAt] & kPageCodeMask) != kControlModePage) {
        return false;
    }
    uint8_t* page = reply + pageAt;
    if (page[2] & kDescriptorSenseBit) return true;
    const uint32_t pageBytes = 2u + page[1];
    if (pageAt + pageBytes > sizeof reply) return false;
    uint8_t list[kModeReplyBytes] = {};
    std::memcpy(list + kModeHeader6Bytes, page, pageBytes);
    list[kModeHeader6Bytes] &= kPageCodeMask;  // PS is reserved in MODE SELECT
    list[kModeHeader6Bytes + 2] |= kDescriptorSenseBit;
    const uint8_t length = static_cast<uint8_t>(kModeHeader6Bytes + pageBytes);
    return Succeeded(transport_.Execute(ModeRequest(kOpModeSelect6, kModeSelectPageFormat, 0, list,
                                                    length, DataDirection::ToDevice)));
}

}  // namespace passthrough
