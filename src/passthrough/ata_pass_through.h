// The SCSI/ATA Translation's ATA PASS-THROUGH commands: the CDBs that carry
// one ATA task file to the drive, in the 16-byte form and the 12-byte form
// that some USB bridges accept instead.
#pragma once

#include <cstdint>

#include "passthrough/scsi_transport.h"
#include "platform/task_file.h"

namespace passthrough {

// PROTOCOL field values.
enum class AtaProtocol : uint8_t { NonData = 3, PioDataIn = 4, PioDataOut = 5 };

constexpr uint8_t kOpAtaPassThrough16 = 0x85;
constexpr uint8_t kOpAtaPassThrough12 = 0xA1;
constexpr uint8_t kAtaPassThrough16Bytes = 16;
constexpr uint8_t kAtaPassThrough12Bytes = 12;

struct PassThroughShape {
    AtaProtocol protocol = AtaProtocol::NonData;
    // Sectors moved; 0 for a non-data command.
    uint32_t sectors = 0;
    // The sector count register holds the transfer length (standard
    // commands); otherwise the length is the allocation of the request.
    bool lengthInSectorCount = false;
    // Ask for the registers back even when the command succeeds.
    bool checkCondition = false;
};

// Fills `cdb`, returns its length (16 or 12).
uint8_t BuildAtaPassThrough16(const platform::TaskFile& taskFile, const PassThroughShape& shape,
                              uint8_t* cdb);
uint8_t BuildAtaPassThrough12(const platform::TaskFile& taskFile, const PassThroughShape& shape,
                              uint8_t* cdb);

}  // namespace passthrough
