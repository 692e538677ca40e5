// The fault rules of one drive (drive_faults.h) as the drive applies them:
// counted and armed when a command starts, asked at the boundaries of the
// command's data blocks and at its end.  The drive keeps its registers and
// its data phase; the rule set says which rule acts where and what it gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/task_file.h"
#include "sim/drive/data_phase.h"
#include "sim/drive/drive_config.h"
#include "sim/drive/drive_faults.h"
#include "sim/drive/drive_timing.h"

namespace sim {

// A command as the rules match it.
struct RuleCommand {
    uint8_t opcode = 0;
    uint8_t features = 0;
    bool media = false;  // a media command: the rules' sector ranges apply to it
    uint32_t lba = 0;
    uint32_t count = 0;  // the sectors it works on
};

// How a rule ends a command or one of its blocks with ERR: the error
// register and the sense (none: the sense of the last error stays).
struct RuleFailure {
    uint64_t busyNs = 0;  // an abort's busy time; 0 for a failed block
    uint8_t error = 0;
    std::optional<Sense> sense;
};

class FaultRuleSet {
public:
    // Takes the named faults of `config`, then the rules it states
    // directly, at most kMaxFaultRules; a line for each unknown name and for
    // rules left out goes to `problems`.
    void Load(const DriveConfig& config, std::vector<std::string>* problems);

    bool Empty() const { return rules_.empty(); }
    // What a status rule makes the drive show at rest instead of a ready
    // drive's status; none without such a rule.
    const std::optional<uint8_t>& RestingStatus() const { return restingStatus_; }
    // A status rule holds BSY for good.
    bool Hangs() const;

    // A new command: no rule has taken it yet.
    void Disarm() { armed_ = 0; }
    // Counts the occurrence of every rule `command` matches and arms the
    // phase rules for it.  When abort rules take it, how it ends: the first
    // of them gives the error and sense, the longest fixed busy time any of
    // them gives wins over the time the first computes (on `timing`, whose
    // heads move only then).
    std::optional<RuleFailure> TakeCommand(const RuleCommand& command, DriveTiming& timing);
    // Whether any rule other than an abort took the current command; the
    // questions below have an answer only then.
    bool Armed() const { return armed_ != 0; }
    // The block after `block` blocks fails: with the rule's error and sense,
    // or those of an unreadable sector on a media command and of an aborted
    // command otherwise.
    std::optional<RuleFailure> BlockFailure(uint32_t block, bool media) const;
    // The data-in phase ends after `block` blocks (0: before its first).
    bool EndsPhase(uint32_t block) const {
        return ArmedRule(FaultEffect::EndPhase, block) != nullptr;
    }
    // DRQ stays set after the last block.
    bool KeepsDrq() const { return ArmedRule(FaultEffect::KeepDrq, 0) != nullptr; }
    // The block of `data` just filled, as the data rules have it: the bytes
    // of the first replace-data rule, then the bytes the change-byte rules
    // name.
    void RewriteBlock(DataPhase& data) const;
    // The command ends (with ERR when `failed`): the set-registers rules
    // that took it give the registers they name; the first rule wins.
    void GiveResultRegisters(bool failed, platform::ResultRegisters* registers) const;

private:
    static bool Matches(const FaultRule& rule, const RuleCommand& command);
    static uint64_t AbortBusyNs(const FaultRule& rule, const RuleCommand& command,
                                DriveTiming& timing);
    // The first armed rule of `effect`; for end-phase and fail-block rules
    // only one that acts after `block` blocks.
    const FaultRule* ArmedRule(FaultEffect effect, uint32_t block) const;
    bool IsArmed(size_t index, FaultEffect effect) const {
        return ((armed_ >> index) & 1u) != 0 && rules_[index].effect == effect;
    }

    std::vector<FaultRule> rules_;
    std::vector<uint32_t> matches_;         // matching commands so far, per rule
    uint64_t armed_ = 0;                    // rules other than abort that took the current command
    std::optional<uint8_t> restingStatus_;  // the first status rule's status
};

}  // namespace sim
