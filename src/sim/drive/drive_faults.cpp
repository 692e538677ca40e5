/*
 * Builds the fault rules behind the named faults and hands out copies of them by name. Small
 * builder functions fill in just the fields an effect needs and leave the rest at the defaults of
 * FaultRule, so a named rule acts on every occurrence. One shared table pairs names with rules,
 * and each lookup walks it from the top. Its order carries meaning: where several abort rules take
 * one command, the earliest gives the error and sense.
 */
#include "sim/drive/drive_faults.h"

#include "sim/core/clock.h"
#include "sim/drive/ata_registers.h"

namespace sim {
namespace {

using namespace ata;

const std::vector<CommandMatch> kMediaCommands = {
    {kCmdReadSectors, {}},  {kCmdReadSectorsNoRetry, {}},  {kCmdReadLong, {}},   {kCmdReadLongNoRetry, {}},
    {kCmdWriteSectors, {}}, {kCmdWriteSectorsNoRetry, {}}, {kCmdWriteLong, {}},  {kCmdWriteLongNoRetry, {}},
    {kCmdReadVerify, {}},   {kCmdReadVerifyNoRetry, {}},
};
constexpr uint64_t kTimeoutNs = 100 * kNsPerSecond;

FaultRule Status(uint8_t status) {
    FaultRule rule;
    rule.effect = FaultEffect::Status;
    rule.status = status;
    return rule;
}

// The effect is not set because FaultRule already defaults to Abort. `busyNs` counts only with
// AbortTime::Fixed, and an empty `sense` leaves the sense of the last error in place.
FaultRule Abort(std::vector<CommandMatch> commands, uint8_t error, std::optional<Sense> sense,
                AbortTime time = AbortTime::Overhead, uint64_t busyNs = 0) {
    FaultRule rule;
    rule.commands = std::move(commands);
    rule.error = error;
    rule.sense = sense;
    rule.time = time;
    rule.busyNs = busyNs;
    return rule;
}

// A vendor command refused as the firmware refuses: ABRT, sense kept.
FaultRule Refuse(std::vector<CommandMatch> commands) { return Abort(std::move(commands), kErrorAbrt, {}); }

// No commands are listed, so the rule takes any command. `block` counts finished blocks: 1 acts at
// the boundary after the first.
FaultRule Phase(FaultEffect effect, uint32_t block = 0) {
    FaultRule rule;
    rule.effect = effect;
    rule.block = block;
    return rule;
}

// A negative `byte` counts from the end of the transfer: -1 in a 512-byte transfer is byte 511.
FaultRule ChangeByte(std::vector<CommandMatch> commands, int32_t byte, uint8_t mask) {
    FaultRule rule;
    rule.commands = std::move(commands);
    rule.effect = FaultEffect::ChangeByte;
    rule.byte = byte;
    rule.mask = mask;
    return rule;
}

struct Named {
    const char* name;
    FaultRule rule;
};

// In the order the drive applies them when several take one command.
const std::vector<Named>& Table() {
    static const std::vector<Named> table = {
        {"busy-forever", Status(kStatusBsy)},
        {"never-ready", Status(0x00)},
        {"device-fault", Status(kStatusDrdy | kStatusDf | kStatusDsc)},
        {"identify-aborted", Abort({{kCmdIdentify, {}}}, kErrorAbrt, kSenseInvalidCommand)},
        {"buffer-corrupt", ChangeByte({{kCmdReadBuffer, {}}}, 255, 0x10)},
        {"seek-aborted", Abort({{kCmdSeek, {}}}, kErrorAbrt, kSenseAbortedCommand)},
        {"seek-idnf", Abort({{kCmdSeek, {}}}, kErrorIdnf, kSensePositioningError, AbortTime::Seek)},
        {"drq-kept", Phase(FaultEffect::KeepDrq)},
        {"drq-dropped", Phase(FaultEffect::EndPhase, 1)},
        {"err-mid-phase", Phase(FaultEffect::FailBlock, 1)},
        {"guard-refused", Refuse({{kCmdVendorGuard, {}}})},
        {"sense-aborted", Refuse({{kCmdVendorSense, {}}})},
        {"error-list-aborted",
         Refuse({{kCmdVendorReadPages, 0x0F}, {kCmdVendorReadPages, 0x31}, {kCmdVendorReadPages, 0x32}})},
        {"log-write-refused", Refuse({{kCmdVendorLogWrite, {}}, {kCmdVendorCompactWrite, {}}})},
        {"log-readback-corrupt", ChangeByte({{kCmdVendorReadPages, 0xA0}, {kCmdVendorCompactRead, {}}}, -1, 0x01)},
        {"hardware-error", Abort(kMediaCommands, kErrorIdnf, kSensePositioningError, AbortTime::Positioning)},
        {"command-timeout", Abort(kMediaCommands, kErrorAbrt, kSenseAbortedCommand, AbortTime::Fixed, kTimeoutNs)},
    };
    return table;
}

}  // namespace

// `*rule` is written only on a match; on false it keeps what the caller had in it.
bool NamedFault(const std::string& name, FaultRule* rule) {
    for (const Named& named : Table()) {
        if (name == named.name) {
            *rule = named.rule;
            return true;
        }
    }
    return false;
}

std::vector<FaultRule> NamedRules(const std::vector<std::string>& names,
                                  const std::map<std::string, uint32_t>& lbas, std::vector<std::string>* unknown) {
    // This pass only collects the unknown names; a name listed twice is reported twice.
    for (const std::string& name : names) {
        FaultRule ignored;
        if (!NamedFault(name, &ignored)) unknown->push_back(name);
    }
    std::vector<FaultRule> rules;
    // Walking the table rather than `names` gives the rules in table order, and a name listed
    // twice still yields one rule.
    for (const Named& named : Table()) {
        bool listed = false;
        for (const std::string& name : names) listed = listed || name == named.name;
        if (!listed) continue;
        FaultRule rule = named.rule;
        auto bound = lbas.find(named.name);
        // A range of one sector: bound to LBA 1000, the rule takes a media command on 996 to 1003
        // but not one that ends at 999. An entry in `lbas` for a fault not in `names` has no
        // effect.
        if (bound != lbas.end()) {
            rule.hasRange = true;
            rule.firstLba = bound->second;
            rule.lastLba = bound->second;
        }
        rules.push_back(rule);
    }
    return rules;
}

std::string FaultNameList() {
    std::string list;
    for (const Named& named : Table()) {
        if (!list.empty()) list += ", ";
        list += named.name;
    }
    return list;
}

}  // namespace sim
