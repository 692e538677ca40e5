// Where the simulated drive applies its fault rules (drive_faults.h): when a
// command starts, and at the boundaries of its data blocks.
#include <algorithm>

#include "sim/drive/ata_drive.h"
#include "sim/drive/ata_registers.h"

namespace sim {

using namespace ata;

bool AtaDrive::Hangs() const { return restingStatus_.has_value() && (*restingStatus_ & kStatusBsy) != 0; }

bool AtaDrive::RuleMatches(const FaultRule& rule) const {
    if (!rule.commands.empty()) {
        bool listed = false;
        for (const CommandMatch& match : rule.commands) {
            listed = listed || (match.opcode == command_.command &&
                                (!match.features || *match.features == command_.features));
        }
        if (!listed) return false;
    }
    if (!rule.hasRange) return true;
    const uint64_t last = static_cast<uint64_t>(mediaLba_) + mediaCount_ - 1;
    return mediaCommand_ && mediaCount_ > 0 && rule.firstLba <= last && mediaLba_ <= rule.lastLba;
}

uint64_t AtaDrive::AbortBusyNs(const FaultRule& rule) {
    switch (rule.time) {
        case AbortTime::Seek: return timing_.Seek(command_.lba);
        case AbortTime::Positioning: return timing_.Access(command_.lba, mediaCount_);
        case AbortTime::Fixed: return rule.busyNs;
        case AbortTime::Overhead: break;
    }
    return timing_.Overhead();
}

// Counts the occurrence of every rule the command matches and arms the
// phase rules for it.  True when an abort rule ended the command.
bool AtaDrive::RulesTookCommand() {
    const FaultRule* abort = nullptr;
    uint64_t fixedNs = 0;
    for (size_t i = 0; i < rules_.size(); ++i) {
        const FaultRule& rule = rules_[i];
        if (rule.effect == FaultEffect::Status || !RuleMatches(rule)) continue;
        ++ruleMatches_[i];
        const bool due = rule.onward ? ruleMatches_[i] >= rule.nth : ruleMatches_[i] == rule.nth;
        if (rule.nth != 0 && !due) continue;
        if (rule.effect != FaultEffect::Abort) {
            activeRules_ |= uint64_t{1} << i;
            continue;
        }
        if (abort == nullptr) abort = &rule;
        if (rule.time == AbortTime::Fixed) fixedNs = std::max(fixedNs, rule.busyNs);
    }
    if (abort == nullptr) return false;
    Fail(fixedNs > 0 ? fixedNs : AbortBusyNs(*abort), abort->error.value_or(kErrorAbrt), abort->sense);
    return true;
}

const FaultRule* AtaDrive::ActiveRule(FaultEffect effect, uint32_t block) const {
    for (size_t i = 0; i < rules_.size(); ++i) {
        const FaultRule& rule = rules_[i];
        if (((activeRules_ >> i) & 1u) == 0 || rule.effect != effect) continue;
        const bool atBlock = effect == FaultEffect::EndPhase || effect == FaultEffect::FailBlock;
        if (!atBlock || rule.block == block) return &rule;
    }
    return nullptr;
}

// The block about to be moved fails: on a media command the registers show
// its sector.
void AtaDrive::FailBlock(const FaultRule& rule) {
    if (mediaCommand_) SetAddressRegisters(command_.lba + blockIndex_, static_cast<uint8_t>(blocks_ - blockIndex_));
    const Sense usual = mediaCommand_ ? kSenseUnrecoveredRead : kSenseAbortedCommand;
    SetFailure(rule.error.value_or(mediaCommand_ ? kErrorUnc : kErrorAbrt), rule.sense.value_or(usual));
}

// The block just filled as the data rules have it: the bytes of the first
// replace-data rule, then the bytes the change-byte rules name.
void AtaDrive::RewriteBlock() {
    const int64_t blockBytes = int64_t{wordsPerBlock_} * 2;
    const int64_t total = blockBytes * blocks_;
    const int64_t first = blockBytes * blockIndex_;
    if (const FaultRule* rule = ActiveRule(FaultEffect::ReplaceData, 0)) {
        std::array<uint8_t, sizeof words_> bytes{};
        const auto given = static_cast<int64_t>(rule->data.size());
        if (first < given) {
            std::copy_n(rule->data.begin() + first, std::min(blockBytes, given - first),
                        bytes.begin());
        }
        PutBlockBytes(bytes.data(), static_cast<size_t>(blockBytes));
    }
    for (size_t i = 0; i < rules_.size(); ++i) {
        const FaultRule& rule = rules_[i];
        if (((activeRules_ >> i) & 1u) == 0 || rule.effect != FaultEffect::ChangeByte) continue;
        const int64_t byte = rule.byte < 0 ? total + rule.byte : rule.byte;
        if (byte < first || byte >= first + blockBytes) continue;
        const int64_t offset = byte - first;
        words_[static_cast<size_t>(offset / 2)] ^= static_cast<uint16_t>(rule.mask << (offset % 2 * 8));
    }
}

// The command ends: the set-registers rules that took it give the registers
// they name.  Applied from the last rule to the first, so the first wins.
void AtaDrive::SetResultRegisters() {
    for (size_t i = rules_.size(); i-- > 0;) {
        const FaultRule& rule = rules_[i];
        if (((activeRules_ >> i) & 1u) == 0 || rule.effect != FaultEffect::SetRegisters) continue;
        const ResultRegisters& given = rule.registers;
        sectorCount_ = given.sectorCount.value_or(sectorCount_);
        lbaLow_ = given.lbaLow.value_or(lbaLow_);
        lbaMid_ = given.lbaMid.value_or(lbaMid_);
        lbaHigh_ = given.lbaHigh.value_or(lbaHigh_);
        device_ = given.device.value_or(device_);
        if (failed_ && rule.error) error_ = *rule.error;
    }
}

}  // namespace sim
