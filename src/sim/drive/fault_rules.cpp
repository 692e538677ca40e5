// Where a drive's fault rules (drive_faults.h) take effect: when a command
// starts, at the boundaries of its data blocks, and at its end.
#include <algorithm>
#include <array>

#include "sim/drive/ata_registers.h"
#include "sim/drive/fault_rule_set.h"

namespace sim {

using namespace ata;

void FaultRuleSet::Load(const DriveConfig& config, std::vector<std::string>* problems) {
    std::vector<std::string> unknown;
    // Named rules come before those stated directly, so they win wherever the first rule decides.
    // A rule's index here is also its index in `matches_` and its bit in `armed_`.
    rules_ = NamedRules(config.faults, config.faultLbas, &unknown);
    rules_.insert(rules_.end(), config.faultRules.begin(), config.faultRules.end());
    for (const std::string& name : unknown) {
        problems->push_back("unknown fault \"" + name + "\" in the drive's description");
    }
    if (rules_.size() > kMaxFaultRules) {
        problems->push_back("more than " + std::to_string(kMaxFaultRules) +
                            " fault rules; the rest are not applied");
        // `armed_` has 64 bits, so a rule past that could not be armed. The cut is made before
        // `matches_` is sized, which keeps the two the same length.
        rules_.resize(kMaxFaultRules);
    }
    matches_.assign(rules_.size(), 0);
    for (const FaultRule& rule : rules_) {
        // The first status rule wins. A status of 00h is a real one, told from "no rule" by the
        // optional.
        if (rule.effect == FaultEffect::Status && !restingStatus_) restingStatus_ = rule.status;
    }
}

bool FaultRuleSet::Hangs() const {
    return restingStatus_.has_value() && (*restingStatus_ & kStatusBsy) != 0;
}

bool FaultRuleSet::Matches(const FaultRule& rule, const RuleCommand& command) {
    if (!rule.commands.empty()) {
        bool listed = false;
        for (const CommandMatch& match : rule.commands) {
            listed = listed || (match.opcode == command.opcode &&
                                (!match.features || *match.features == command.features));
        }
        if (!listed) return false;
    }
    if (!rule.hasRange) return true;
    // In 64 bits a range at the top of the LBA space does not wrap. With a count of 0 this value
    // means nothing, and the test of `count` below rejects the command.
    const uint64_t last = static_cast<uint64_t>(command.lba) + command.count - 1;
    return command.media && command.count > 0 && rule.firstLba <= last &&
           command.lba <= rule.lastLba;
}

// Seek and Access move the heads as well as giving a time, so this may be called at most once per
// aborted command.
uint64_t FaultRuleSet::AbortBusyNs(const FaultRule& rule, const RuleCommand& command,
                                   DriveTiming& timing) {
    switch (rule.time) {
        case AbortTime::Seek:
            return timing.Seek(command.lba);
        case AbortTime::Positioning:
            return timing.Access(command.lba, command.count);
        case AbortTime::Fixed:
            return rule.busyNs;
        case AbortTime::Overhead:
            break;
    }
    return timing.Overhead();
}

std::optional<RuleFailure> FaultRuleSet::TakeCommand(const RuleCommand& command,
                                                     DriveTiming& timing) {
    const FaultRule* abort = nullptr;
    uint64_t fixedNs = 0;
    for (size_t i = 0; i < rules_.size(); ++i) {
        const FaultRule& rule = rules_[i];
        // Status rules act on the resting status, not on commands, so they are neither counted nor
        // armed.
        if (rule.effect == FaultEffect::Status || !Matches(rule, command)) continue;
        ++matches_[i];
        // With nth = 3 the rule acts on the third match alone, or with `onward` on the third and
        // all later ones. An nth of 0 skips this test.
        const bool due = rule.onward ? matches_[i] >= rule.nth : matches_[i] == rule.nth;
        if (rule.nth != 0 && !due) continue;
        if (rule.effect != FaultEffect::Abort) {
            // Bits are only added here, so Disarm must come before each new command or rules armed
            // for the last one would still act.
            armed_ |= uint64_t{1} << i;
            continue;
        }
        if (abort == nullptr) abort = &rule;
        if (rule.time == AbortTime::Fixed) fixedNs = std::max(fixedNs, rule.busyNs);
    }
    if (abort == nullptr) return std::nullopt;
    // With hardware-error and command-timeout both taking a read, the first gives IDNF and the
    // positioning error, the second its 100 s. AbortBusyNs is then not called and the heads stay
    // where they were.
    return RuleFailure{fixedNs > 0 ? fixedNs : AbortBusyNs(*abort, command, timing),
                       abort->error.value_or(kErrorAbrt), abort->sense};
}

const FaultRule* FaultRuleSet::ArmedRule(FaultEffect effect, uint32_t block) const {
    // Only these two effects use `block`; for the others the argument is ignored.
    const bool atBlock = effect == FaultEffect::EndPhase || effect == FaultEffect::FailBlock;
    for (size_t i = 0; i < rules_.size(); ++i) {
        if (IsArmed(i, effect) && (!atBlock || rules_[i].block == block)) return &rules_[i];
    }
    return nullptr;
}

std::optional<RuleFailure> FaultRuleSet::BlockFailure(uint32_t block, bool media) const {
    const FaultRule* rule = ArmedRule(FaultEffect::FailBlock, block);
    if (rule == nullptr) return std::nullopt;
    // Unlike an abort, a failed block without a sense of its own gets the usual one instead of
    // keeping the last.
    const Sense usual = media ? kSenseUnrecoveredRead : kSenseAbortedCommand;
    return RuleFailure{0, rule->error.value_or(media ? kErrorUnc : kErrorAbrt),
                       rule->sense.value_or(usual)};
}

// Replacement comes first, so a change-byte rule alters the replaced bytes. All positions count
// from the start of the whole transfer, not of the block.
void FaultRuleSet::RewriteBlock(DataPhase& data) const {
    const int64_t blockBytes = int64_t{data.BlockWords()} * 2;
    const int64_t total = blockBytes * data.Blocks();
    const int64_t first = blockBytes * data.Block();
    uint16_t* words = data.Words().data();
    if (const FaultRule* rule = ArmedRule(FaultEffect::ReplaceData, 0)) {
        // The given bytes from this block's place in the transfer, then 00h.
        const auto given = static_cast<int64_t>(rule->data.size());
        std::array<uint8_t, DataPhase::kMaxBlockWords * 2> bytes{};
        // With 700 given bytes and 512-byte blocks, the second block gets the last 188 and then
        // 324 zeros; a third is all zeros.
        if (first < given) {
            std::copy_n(rule->data.begin() + first, std::min(blockBytes, given - first),
                        bytes.begin());
        }
        data.PutBlockBytes(bytes.data(), static_cast<size_t>(blockBytes));
    }
    for (size_t i = 0; i < rules_.size(); ++i) {
        if (!IsArmed(i, FaultEffect::ChangeByte)) continue;
        const FaultRule& rule = rules_[i];
        // In a transfer of two 512-byte blocks, -1 is byte 1023: outside the first block, offset
        // 511 in the second.
        const int64_t byte = rule.byte < 0 ? total + rule.byte : rule.byte;
        if (byte < first || byte >= first + blockBytes) continue;
        const int64_t offset = byte - first;
        // Even bytes are the low half of a word, odd ones the high half: mask 10h at offset 255
        // flips 1000h in word 127. Several rules on one byte combine, since each is an exclusive
        // or.
        words[offset / 2] ^= static_cast<uint16_t>(rule.mask << (offset % 2 * 8));
    }
}

// Applied from the last rule to the first, so the first wins.
void FaultRuleSet::GiveResultRegisters(bool failed, platform::ResultRegisters* registers) const {
    for (size_t i = rules_.size(); i-- > 0;) {
        if (!IsArmed(i, FaultEffect::SetRegisters)) continue;
        const FaultRule& rule = rules_[i];
        const ResultRegisters& given = rule.registers;
        // Each register is settled on its own: if the first rule gives LBA low and the second LBA
        // low and mid, low comes from the first and mid from the second.
        registers->sectorCount = given.sectorCount.value_or(registers->sectorCount);
        registers->lbaLow = given.lbaLow.value_or(registers->lbaLow);
        registers->lbaMid = given.lbaMid.value_or(registers->lbaMid);
        registers->lbaHigh = given.lbaHigh.value_or(registers->lbaHigh);
        registers->device = given.device.value_or(registers->device);
        if (failed && rule.error) registers->error = *rule.error;
    }
}

}  // namespace sim
