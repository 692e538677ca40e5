// Failure injections of a simulated drive as rules.
//
// A rule says which commands it takes (opcodes, each optionally with one
// features value; none: every command), which LBA range (a media command
// whose sectors overlap it; none: any command), which occurrence (the Nth
// command that matches, counted from 1, or the Nth and every later one; 0:
// every one) and what happens:
//
//   status        the drive's own status instead of ready, from power-on and
//                 after every reset: BSY (80h) never clears; without DRDY
//                 or with DF every command is aborted
//   abort         at command start: the command ends with ERR after a busy
//                 time (the overhead, a seek, a positioning, or a fixed
//                 time), with the given error bits and sense (no sense: the
//                 sense of the last error stays)
//   end-phase     at the boundary after data block k: a data-in phase ends
//                 without error (DRQ dropped); k = 0: the command completes
//                 before its first block, with no data and never DRQ
//   fail-block    at the boundary after block k: a data-in phase ends with ERR
//                 (UNC and the LBA of the block on a media read, ABRT
//                 otherwise, unless error bits are given)
//   keep-drq      after the last block of a data-in phase DRQ stays set
//   change-byte   byte k of the data-in transfer (negative: from its end)
//                 changes by an exclusive or with the mask
//   replace-data  the data-in transfer carries the given bytes instead of
//                 what the drive would send, block by block as the drive
//                 fills them; past the given bytes the transfer is 00h.
//                 The transfer keeps its length, and a block the drive
//                 fails still fails
//   set-registers when the command ends, the sector count, LBA low, mid
//                 and high and device registers the rule gives take its
//                 values (the others stay as the command left them), and
//                 on an end with ERR the error register too, if given
//
// The drive looks at its rules in exactly two places: when a command starts
// (matching, counting occurrences, abort; the other effects are taken on for
// the command) and at the boundaries of its data blocks, the last of which
// ends the command (set-registers acts there, or where a command without
// data ends).  A command the drive refuses before that (an opcode it lacks,
// not ready, a vendor command before the guard) takes no rule.  When several
// abort rules take one command, the first gives the error and sense, and the
// longest fixed busy time wins over computed ones; of several replace-data
// or set-registers rules the first gives the data or a register.
//
// The named faults of machine files are rules from a table:
//   busy-forever        status 80h
//   never-ready         status 00h
//   device-fault        status 70h (DRDY, DF, DSC)
//   identify-aborted    abort IDENTIFY DEVICE (ABRT, invalid command)
//   buffer-corrupt      READ BUFFER: byte 255 changes by 10h
//   seek-aborted        abort SEEK (ABRT)
//   seek-idnf           abort SEEK after the seek (IDNF, positioning error)
//   drq-kept            keep DRQ after the last block
//   drq-dropped         end a data-in phase after its first block
//   err-mid-phase       fail the block after the first
//   guard-refused       abort the vendor guard command, sense kept
//   sense-aborted       abort the vendor sense-data read, sense kept
//   error-list-aborted  abort the vendor error-list pages, sense kept
//   log-write-refused   abort the vendor log writes, sense kept
//   log-readback-corrupt the last byte of the vendor log read-back changes
//   hardware-error      abort media commands after positioning (IDNF,
//                       sense key 4, 15h/01h: mechanical positioning error)
//   command-timeout     abort media commands after 100 s (longer than any
//                       host time limit)
// A named fault bound to an LBA (faultLbas) takes that one sector as range.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Sense data, SCSI-style: what the drive reports about an error.
struct Sense {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;

    bool operator==(const Sense&) const = default;
};

// The senses the drive gives its errors.
constexpr Sense kSenseNone{0x00, 0x00, 0x00};
constexpr Sense kSenseUnrecoveredRead{0x03, 0x11, 0x00};
constexpr Sense kSensePositioningError{0x04, 0x15, 0x01};
constexpr Sense kSenseInvalidCommand{0x05, 0x20, 0x00};
constexpr Sense kSenseLbaOutOfRange{0x05, 0x21, 0x00};
constexpr Sense kSenseAbortedCommand{0x0B, 0x00, 0x00};

// One opcode, and the features value it needs (none: any).
struct CommandMatch {
    uint8_t opcode = 0;
    std::optional<uint8_t> features;

    bool operator==(const CommandMatch&) const = default;
};

enum class FaultEffect : uint8_t {
    Status,
    Abort,
    EndPhase,
    FailBlock,
    KeepDrq,
    ChangeByte,
    ReplaceData,
    SetRegisters,
};

// The busy time of an aborted command.
enum class AbortTime : uint8_t { Overhead, Seek, Positioning, Fixed };

// What a set-registers rule puts into the registers; none: as left.
struct ResultRegisters {
    std::optional<uint8_t> sectorCount;
    std::optional<uint8_t> lbaLow;
    std::optional<uint8_t> lbaMid;
    std::optional<uint8_t> lbaHigh;
    std::optional<uint8_t> device;

    bool operator==(const ResultRegisters&) const = default;
};

struct FaultRule {
    std::vector<CommandMatch> commands;  // empty: every command
    bool hasRange = false;
    uint32_t firstLba = 0;
    uint32_t lastLba = 0;
    uint32_t nth = 0;     // 0: every matching command
    bool onward = false;  // the Nth matching command and every later one
    FaultEffect effect = FaultEffect::Abort;
    uint8_t status = 0;                    // status
    std::optional<uint8_t> error;          // abort, fail-block, set-registers
    std::optional<Sense> sense;            // abort, fail-block
    AbortTime time = AbortTime::Overhead;  // abort
    uint64_t busyNs = 0;                   // abort with a fixed time
    uint32_t block = 0;                    // end-phase, fail-block: after this many blocks
    int32_t byte = 0;                      // change-byte
    uint8_t mask = 0;                      // change-byte
    std::vector<uint8_t> data;             // replace-data
    ResultRegisters registers;             // set-registers

    bool operator==(const FaultRule&) const = default;
};

// A drive applies at most this many rules (one bit each in its set of
// rules armed for a command).
inline constexpr size_t kMaxFaultRules = 64;

// The rule of a named fault; false when `name` names none.
bool NamedFault(const std::string& name, FaultRule* rule);
// The rules of `names` in the table's order, each bound to its sector in
// `lbas`; names the table lacks go to `unknown`.
std::vector<FaultRule> NamedRules(const std::vector<std::string>& names,
                                  const std::map<std::string, uint32_t>& lbas, std::vector<std::string>* unknown);
// "busy-forever, never-ready, ..." for error messages.
std::string FaultNameList();

}  // namespace sim
