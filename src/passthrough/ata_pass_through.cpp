#include "passthrough/ata_pass_through.h"

#include <cstring>

namespace passthrough {
namespace {

// Byte 2 of both CDBs.
constexpr uint8_t kCheckCondition = 0x20;  // CK_COND: return the registers on success too
constexpr uint8_t kDirectionIn = 0x08;     // T_DIR: from the device
constexpr uint8_t kLengthInBlocks = 0x04;  // BYT_BLOK: the length counts 512-byte blocks
// T_LENGTH: where the transfer length is.
constexpr uint8_t kLengthNone = 0x00;
constexpr uint8_t kLengthSectorCount = 0x02;
constexpr uint8_t kLengthInRequest = 0x03;  // the request's allocation says it

uint8_t ProtocolByte(const PassThroughShape& shape) {
    return static_cast<uint8_t>(static_cast<uint8_t>(shape.protocol) << 1);
}

uint8_t TransferByte(const PassThroughShape& shape) {
    uint8_t value = shape.checkCondition ? kCheckCondition : 0;
    if (shape.protocol == AtaProtocol::NonData) return static_cast<uint8_t>(value | kLengthNone);
    value |= kLengthInBlocks;
    if (shape.protocol == AtaProtocol::PioDataIn) value |= kDirectionIn;
    value |= shape.lengthInSectorCount ? kLengthSectorCount : kLengthInRequest;
    return value;
}

}  // namespace

// Registers at the odd bytes 4..12 (the even bytes before them hold the
// upper halves of a 48-bit command, which this drive never sends).
uint8_t BuildAtaPassThrough16(const platform::TaskFile& taskFile, const PassThroughShape& shape,
                              uint8_t* cdb) {
    std::memset(cdb, 0, kAtaPassThrough16Bytes);
    cdb[0] = kOpAtaPassThrough16;
    cdb[1] = ProtocolByte(shape);
    cdb[2] = TransferByte(shape);
    cdb[4] = taskFile.features;
    cdb[6] = taskFile.sectorCount;
    cdb[8] = taskFile.lbaLow;
    cdb[10] = taskFile.lbaMid;
    cdb[12] = taskFile.lbaHigh;
    cdb[13] = taskFile.device;
    cdb[14] = taskFile.command;
    return kAtaPassThrough16Bytes;
}

uint8_t BuildAtaPassThrough12(const platform::TaskFile& taskFile, const PassThroughShape& shape,
                              uint8_t* cdb) {
    std::memset(cdb, 0, kAtaPassThrough12Bytes);
    cdb[0] = kOpAtaPassThrough12;
    cdb[1] = ProtocolByte(shape);
    cdb[2] = TransferByte(shape);
    cdb[3] = taskFile.features;
    cdb[4] = taskFile.sectorCount;
    cdb[5] = taskFile.lbaLow;
    cdb[6] = taskFile.lbaMid;
    cdb[7] = taskFile.lbaHigh;
    cdb[8] = taskFile.device;
    cdb[9] = taskFile.command;
    return kAtaPassThrough12Bytes;
}

}  // namespace passthrough
