// A real drive behind the kernel's ATA pass-through, seen from the channel
// as a drive on the legacy register interface.
//
// Task-file writes are latched.  The command write runs the command: a
// non-data command at once; a data-in command as one transfer whose
// sectors are then drained through the data port under DRQ; a data-out
// command once its last block has been written to the data port.  Status,
// error, LBA and device reads answer from the registers the drive
// returned.  While a command runs the channel waits in the kernel, and the
// machine clock is moved by the time it took.
//
// A command that timed out in the kernel leaves the drive busy for a little
// longer than the same limit again, so the caller's own limit runs out on
// BSY, as with a hung drive; then it reads aborted.  A transport failure
// reads as an aborted command.
//
// User sectors are written only where a failed read of that sector in this
// run reported it unreadable (the restoration of a bad block): the read
// ended with UNC and the drive's own registers named a sector inside the
// read's range.  A WRITE SECTORS of one sector anywhere else is aborted
// without reaching the drive, so an address the drive did not give for a
// read that covered it can never be overwritten.  A data-in starts from a
// buffer of FFh bytes, so a transfer that moved nothing never echoes the
// last write.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "passthrough/sat_device.h"
#include "sim/core/clock.h"
#include "sim/drive/channel_device.h"

namespace passthrough {

class PassthroughDrive : public sim::ChannelDevice {
public:
    // Host mistakes (data access without DRQ) go to `violations` as lines
    // starting with `label`, when given.
    PassthroughDrive(sim::Clock& clock, SatDevice& device, std::string label = {},
                     std::vector<std::string>* violations = nullptr);

    uint8_t ReadRegister(uint8_t offset) override;
    uint8_t ReadAltStatus() override;
    uint8_t ShadowRegister(uint8_t offset) const override;
    void WriteRegister(uint8_t offset, uint8_t value, bool selected) override;
    void WriteCommand(uint8_t opcode) override;
    uint16_t ReadData() override;
    void WriteData(uint16_t value) override;
    void SetReset(bool asserted) override;
    bool InterruptPending() const override { return interruptPending_; }
    bool TakesCommand() const override;

private:
    enum class Phase : uint8_t { Idle, DataIn, DataOut, Hung, Reset };

    uint8_t Status();
    void Finish(const AtaReply& reply);
    void RunCommand();
    void Complete(const platform::ResultRegisters& registers);
    void Abort();
    void Hang(uint32_t timeoutMs);
    void NoteFailingSector(const AtaReply& reply);
    bool MayWrite() const;
    void Violation(const char* what);

    sim::Clock& clock_;
    SatDevice& device_;
    std::string label_;
    std::vector<std::string>* violations_;
    bool interruptPending_ = false;
    platform::TaskFile latched_;
    platform::ResultRegisters shown_;
    CommandShape shape_;
    Phase phase_ = Phase::Idle;
    uint64_t busyUntil_ = 0;
    std::vector<uint8_t> data_;
    uint32_t byteIndex_ = 0;
    std::set<uint32_t> failingSectors_;  // LBAs the drive reported as failing
};

}  // namespace passthrough
