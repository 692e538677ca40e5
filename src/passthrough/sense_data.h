// SCSI sense data in both formats, as the kernel's SCSI/ATA Translation
// returns it after an ATA PASS-THROUGH command.
//
// Descriptor format (response code 72h/73h): the ATA Status Return
// descriptor (code 09h) holds every register the drive returned.
// Fixed format (70h/71h): the SAT layout puts error, status, device and
// sector count in the INFORMATION field and the LBA bytes in the
// COMMAND-SPECIFIC INFORMATION field, flagged by the additional sense code
// 00h/1Dh ("ATA pass-through information available").  Other fixed sense
// (older kernels for failed commands) carries no registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "passthrough/ata_pass_through.h"

namespace passthrough {

// Sense keys.
constexpr uint8_t kSenseKeyNoSense = 0x0;
constexpr uint8_t kSenseKeyRecoveredError = 0x1;
constexpr uint8_t kSenseKeyMediumError = 0x3;
constexpr uint8_t kSenseKeyHardwareError = 0x4;
constexpr uint8_t kSenseKeyIllegalRequest = 0x5;
constexpr uint8_t kSenseKeyAbortedCommand = 0xB;

// Additional sense codes.
constexpr uint8_t kAscAtaInformation = 0x00;  // with ASCQ 1Dh
constexpr uint8_t kAscqAtaInformation = 0x1D;
constexpr uint8_t kAscInvalidOpcode = 0x20;
constexpr uint8_t kAscInvalidFieldInCdb = 0x24;

// Response codes and the descriptor this layer reads.
constexpr uint8_t kSenseFixedCurrent = 0x70;
constexpr uint8_t kSenseFixedDeferred = 0x71;
constexpr uint8_t kSenseDescriptorCurrent = 0x72;
constexpr uint8_t kSenseDescriptorDeferred = 0x73;
constexpr uint8_t kDescriptorAtaStatusReturn = 0x09;

struct SenseInfo {
    bool present = false;
    bool descriptorFormat = false;
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool hasRegisters = false;  // `registers` came from the drive
    platform::ResultRegisters registers;
    bool hasInformation = false;  // fixed format: INFORMATION is valid
    uint32_t information = 0;
};

SenseInfo ParseSense(const uint8_t* sense, size_t length);

}  // namespace passthrough
