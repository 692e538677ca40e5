// What sits at one position of an ATA channel: the device side of the
// register protocol.  The simulated drive (AtaDrive) is one; a real drive
// reached through the host's operating system is another.
//
// The channel keeps what belongs to the cable: it decodes the ports, sends
// every command block write to both devices (each keeps its own copy of the
// shadow registers), follows bit 4 of the device register to know which
// device answers reads and takes commands, passes SRST to both devices, and
// answers for an empty position.  A device therefore sees:
//
// - WriteRegister(offset 1..6, value, selected): a command block write.  It
//   latches the value whether selected or not (both devices hear the bus);
//   `selected` tells whether the host addressed this device (for the device
//   register: whether it was selected before the write), so a write while
//   this device is busy is a protocol mistake only then.
// - WriteCommand(opcode): a write of the command register (offset 7) while
//   this device is selected.  The command runs with the registers latched so
//   far.  A non-data command ends (BSY, then the result registers); a data-in
//   command raises DRQ when its first block can be read; a data-out command
//   raises DRQ for the host's first block and works after each block.
// - ReadRegister(offset 1..7): a read while selected.  Offset 7 (Status)
//   acknowledges a pending interrupt.  While BSY is set every command block
//   register reads as Status, as on hardware.
// - ReadAltStatus(): the alternate status; no side effect on the interrupt.
//   A device that cannot take a command yet (busy, not ready) may let
//   machine time pass on each status poll, so a host's time limit costs few
//   polls.
// - ShadowRegister(offset 1..6): the latched value with no side effect, for
//   the channel to answer when the other, empty position is selected.  The
//   channel calls CatchUp() first, so a device whose state moves with the
//   machine clock (a reset ending) can bring it up to date.
// - ReadData() / WriteData(): one 16-bit word of the current data block.
//   Without DRQ the access is a host mistake; the device answers what its
//   kind answers and may log the mistake.
// - DataWordsReady() / ReadDataWords(): a device that holds its data-in block
//   whole may hand over several words of it in one call, as that many
//   ReadData() calls would; DataWordsReady() tells how many words are left in
//   the block (0: read word by word).
// - SetReset(asserted): the SRST bit of the device control register changed
//   (both devices see it).  While asserted the device is BSY; after release
//   it ends its reset (BSY for a while, then the signature).
// - InterruptPending(): the device's INTRQ before the nIEN mask, which the
//   channel applies.
// - TakesCommand(): whether the device would take a command now.
// - TraceTo(): whether the device records its own commands in the channel's
//   trace (the simulated drive does); otherwise the channel records them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/core/clock.h"

namespace sim {

// The most one status poll of a device that cannot take a command (busy,
// not ready, or absent) moves the machine clock.
constexpr uint64_t kPollStepNs = kNsPerMs;

class CommandTrace;

class ChannelDevice {
public:
    virtual ~ChannelDevice() = default;

    virtual uint8_t ReadRegister(uint8_t offset) = 0;
    virtual uint8_t ReadAltStatus() = 0;
    virtual uint8_t ShadowRegister(uint8_t offset) const = 0;
    virtual void WriteRegister(uint8_t offset, uint8_t value, bool selected) = 0;
    virtual void WriteCommand(uint8_t opcode) = 0;
    virtual uint16_t ReadData() = 0;
    virtual size_t DataWordsReady() const { return 0; }
    // `words` (at most DataWordsReady()) as bytes, low byte of each first.
    virtual void ReadDataWords(uint8_t* bytes, size_t words) { (void)bytes, (void)words; }
    virtual void WriteData(uint16_t value) = 0;
    virtual void SetReset(bool asserted) = 0;
    virtual bool InterruptPending() const = 0;
    virtual void CatchUp() {}
    // Whether a command written now would be taken (a busy device ignores
    // it), without any side effect; the channel traces an ignored command
    // as never sent.
    virtual bool TakesCommand() const { return true; }
    // A device that knows when it takes a command and when it ends it keeps
    // `trace`, its `position` and the command block as the host wrote it on
    // the channel, and returns true.  For one that returns false the channel
    // records what the host wrote and ends the entry when a status read
    // shows the device done.
    virtual bool TraceTo(CommandTrace* trace, int position, const std::array<uint8_t, 8>* written) {
        (void)trace, (void)position, (void)written;
        return false;
    }
};

}  // namespace sim
