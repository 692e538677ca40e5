// Where real ATA implementations differ from each other, a simulated drive
// takes a choice.  A named set fixes all of them at once:
//
//   classic  a drive of the PATA era (the default): 51h after an error, IDNF
//            beyond the capacity, SRST selects device 0, sense data kept
//            after they were read, READ VERIFY reads the media and reports
//            the last sector, READ SECTORS over the end refused, FFFFh from
//            the data port without DRQ, buffer and vendor commands present.
//   late     a later drive (ATA/ATAPI-4 on): 41h after an error, ABRT beyond
//            the capacity, sense data cleared once read; else classic.
//   qemu     QEMU's IDE disk as measured at the ports: 41h after an error, no
//            range check for READ VERIFY and SEEK, device 1 stays selected
//            across SRST, READ VERIFY touches no media and leaves the LBA
//            registers as written, READ SECTORS over the end delivers the
//            blocks inside the capacity and then aborts, 0000h from the data
//            port without DRQ, no WRITE/READ BUFFER and no vendor commands
//            (aborted), device register A0h after a reset or a diagnostic,
//            reset over at once, the empty other position with a register
//            copy of its own, the LBA registers past the block at each DRQ.
//
// EXECUTE DEVICE DIAGNOSTIC is answered as the standard requires by every
// set; it is no choice.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// What a media command whose range leaves the drive gets.
enum class BeyondCapacity : uint8_t {
    Idnf,       // ERR, IDNF, the first address outside in the LBA registers
    Abort,      // ERR, ABRT
    Unchecked,  // no check: READ VERIFY and SEEK complete
};

// What the registers of the empty other position of the drive's channel
// read while it is selected (its status always reads 00h).
enum class EmptyPosition : uint8_t {
    Shared,  // this drive's registers: the drive answers for it
    Own,     // a copy of its own: what the host wrote, the empty signature after a reset
};

// READ SECTORS / WRITE SECTORS whose range runs over the last sector.
enum class OverTheEnd : uint8_t {
    Refused,  // as any command beyond the capacity, before any block moves
    Partial,  // the blocks inside the capacity move, then ABRT at the first outside
};

struct DriveBehaviour {
    uint8_t errorStatus = 0x51;  // status after a command that ends with ERR: 51h or 41h
    BeyondCapacity beyondCapacity = BeyondCapacity::Idnf;
    OverTheEnd overTheEnd = OverTheEnd::Refused;
    bool resetSelectsDevice0 = true;
    bool senseKeptAfterRead = true;
    bool readVerifyReadsMedia = true;  // false: no media access, LBA registers unchanged
    uint16_t dataWithoutDrq = 0xFFFF;
    bool bufferCommands = true;  // WRITE BUFFER / READ BUFFER
    bool vendorCommands = true;  // the vendor firmware's commands (for models that have them)
    // Device register after a reset or EXECUTE DEVICE DIAGNOSTIC: 00h as the
    // standard's signature, or A0h as QEMU.
    uint8_t signatureDevice = 0x00;
    uint32_t resetMs = 10;  // BSY after SRST is released
    EmptyPosition emptyPosition = EmptyPosition::Shared;
    // At each DRQ of READ SECTORS the LBA registers name the block being
    // moved (false), or the sector after it, where the drive has moved on
    // to (true).
    bool addressPastBlock = false;

    bool operator==(const DriveBehaviour&) const = default;
};

// The named sets; false when `name` names none.
bool BehaviourFromName(const std::string& name, DriveBehaviour* behaviour);
// "classic, late, qemu" for error messages.
std::string BehaviourNameList();

}  // namespace sim
