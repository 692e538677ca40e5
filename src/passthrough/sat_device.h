// One ATA drive behind the kernel's SCSI/ATA Translation: runs a task file
// with ATA PASS-THROUGH and says what became of it.
#pragma once

#include <cstdint>

#include "passthrough/ata_pass_through.h"
#include "passthrough/command_shapes.h"
#include "passthrough/scsi_transport.h"
#include "passthrough/sense_data.h"

namespace passthrough {

enum class AtaOutcome : uint8_t {
    Completed,         // the drive finished the command without error
    DeviceError,       // the drive reported ERR (or the translation refused the command)
    TimedOut,          // no answer within the time limit
    TransportFailure,  // the adapter, bridge or kernel failed; the drive's fate is unknown
};

struct AtaReply {
    AtaOutcome outcome = AtaOutcome::TransportFailure;
    // The drive's own registers (descriptor sense or the SAT fixed layout).
    bool registersFromDrive = false;
    // The LBA registers of a failed command are the drive's own (its
    // registers, or the INFORMATION field of fixed sense).
    bool addressFromDrive = false;
    platform::ResultRegisters registers;
    SenseInfo sense;
    uint64_t elapsedNs = 0;
};

class SatDevice {
public:
    explicit SatDevice(ScsiTransport& transport) : transport_(transport) {}

    // Asks the translation for descriptor-format sense (control mode page,
    // D_SENSE), so that a failed command returns its registers with the
    // LBA.  False when the device refuses; fixed sense is parsed then.
    bool EnableDescriptorSense();

    // The next command first calls EnableDescriptorSense, so that opening a
    // device sends nothing.
    void EnableDescriptorSenseFirst() { senseFormatPending_ = true; }

    // Runs one command; `data` holds shape.sectors * 512 bytes.
    AtaReply Run(const platform::TaskFile& taskFile, const CommandShape& shape, uint8_t* data);

    bool UsesTwelveByteCdb() const { return twelveByte_; }

    // The device refused the ATA PASS-THROUGH command itself in both forms
    // (invalid operation code) and has taken none so far: a USB bridge or
    // a SCSI disk that cannot carry ATA commands.  Every command then reads
    // as aborted, so the program sees no drive there.
    bool RefusesAtaCommands() const { return refusesAtaCommands_; }

private:
    ScsiResult Send(const platform::TaskFile& taskFile, const CommandShape& shape, uint8_t* data);

    ScsiTransport& transport_;
    bool twelveByte_ = false;
    bool senseFormatPending_ = false;
    bool tookAtaCommand_ = false;
    bool refusesAtaCommands_ = false;
};

// A time-out is not labelled as one: the kernel aborts the command and
// answers ABORTED COMMAND, as for a transport failure.  Only the time the
// request took tells them apart.
bool LooksTimedOut(uint64_t elapsedNs, uint32_t timeoutMs);

// Registers of a failure the drive did not report itself, from the sense
// key and the INFORMATION field (an older kernel's fixed sense).
platform::ResultRegisters RegistersFromSense(const SenseInfo& sense,
                                             const platform::TaskFile& taskFile);

}  // namespace passthrough
