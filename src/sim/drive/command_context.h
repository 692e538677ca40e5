// The simulated drive as a command handler sees it: the registers of the
// command, the outcomes that end or continue it, the registers it leaves,
// the block of its data phase, and what the drive keeps.  The drive makes
// one for each handler call; every call goes straight to the drive.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sim/drive/ata_drive.h"
#include "sim/drive/data_phase.h"
#include "sim/drive/drive_command.h"
#include "sim/drive/drive_store.h"

namespace sim {

class CommandContext {
public:
    explicit CommandContext(AtaDrive& drive) : drive_(drive) {}

    const CommandRegisters& Command() const { return drive_.command_; }

    // --- Outcomes: a handler calls exactly one.
    void Complete(uint64_t busyNs) { drive_.Complete(busyNs); }
    // Ends with ERR after `busyNs`; without a sense the last error's stays.
    void Fail(uint64_t busyNs, uint8_t error, std::optional<Sense> sense) {
        drive_.Fail(busyNs, error, sense);
    }
    void Abort() { drive_.Abort(); }  // aborted after the command overhead (ABRT, invalid command)
    // Aborted after the command overhead, keeping the sense of the last error.
    void Refuse() { drive_.Refuse(); }
    // Data phases of `blocks` blocks of `words` words, BSY `blockNs` between
    // blocks.  `firstBusyNs` is the busy time before the first block of a
    // data-in phase, and after the first block of a data-out phase.
    void BeginDataIn(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs, BlockHandler fill,
                     uint16_t words = 256) {
        drive_.BeginDataIn(firstBusyNs, blocks, blockNs, fill, words);
    }
    void BeginDataOut(uint64_t firstBusyNs, uint32_t blocks, uint64_t blockNs, BlockHandler take,
                      uint16_t words = 256) {
        drive_.BeginDataOut(firstBusyNs, blocks, blockNs, take, words);
    }
    // Inside a block handler: the block fails with `error` (and `sense`, or
    // the last error's).
    void SetFailure(uint8_t error, std::optional<Sense> sense) { drive_.SetFailure(error, sense); }

    // --- The registers the command leaves.
    // The signature of an ATA device and "no error detected" (01h) in the
    // error register, as a reset or a diagnostic leaves them.
    void SetSignature() { drive_.SetSignature(); }
    // Reports `lba` in the LBA registers (and device low nibble) with
    // `sectorCount` in the sector count register.
    void SetAddressRegisters(uint32_t lba, uint8_t sectorCount) {
        drive_.SetAddressRegisters(lba, sectorCount);
    }
    void SetLbaMidHigh(uint8_t mid, uint8_t high) { drive_.SetLbaMidHigh(mid, high); }

    // --- The block of the data phase (data_phase.h).
    std::array<uint16_t, DataPhase::kMaxBlockWords>& Words() { return drive_.data_.Words(); }
    void PutBlockBytes(const uint8_t* bytes, size_t count) {
        drive_.data_.PutBlockBytes(bytes, count);
    }
    void GetBlockBytes(uint8_t* bytes, size_t count) const {
        drive_.data_.GetBlockBytes(bytes, count);
    }

    // --- What the drive keeps (drive_store.h).
    const DriveConfig& Config() const { return drive_.store_.Config(); }
    const DriveBehaviour& Behaviour() const { return drive_.store_.Behaviour(); }
    uint32_t Capacity() const { return drive_.store_.Capacity(); }
    MediaStore& Media() { return drive_.store_.Media(); }
    DriveTiming& Timing() { return drive_.store_.Timing(); }
    IdentifySettings& Settings() { return drive_.store_.Settings(); }
    std::array<uint8_t, 512>& Buffer() { return drive_.store_.Buffer(); }
    VendorState& Vendor() { return drive_.store_.Vendor(); }
    const Sense& LastSense() const { return drive_.store_.LastSense(); }
    void SenseRead() { drive_.store_.SenseRead(); }

private:
    AtaDrive& drive_;
};

}  // namespace sim
