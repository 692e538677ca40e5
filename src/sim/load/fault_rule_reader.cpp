/*
 * Turns the `faults` and `faultLbas` of one drive into entries of its DriveConfig. ReadFaults
 * keeps a fault name as text and passes an object to ReadRule, which reads what the rule matches
 * and then lets ReadRuleEffect read what it does. Nothing here returns a result: a problem goes
 * into the shared Reader, and later steps test Failed() before they go on. A rule may therefore be
 * half filled after a failure, and the caller must look at the Reader before using it.
 */
#include "sim/load/fault_rule_reader.h"

#include <nlohmann/json.hpp>

#include "sim/core/clock.h"
#include "sim/drive/drive_faults.h"

namespace sim {
namespace {

using nlohmann::json;

void ReadRuleCommands(Reader& r, const json& value, const std::string& field, FaultRule* rule) {
    if (!value.is_array() || value.empty() || value.size() > 256) {
        r.Fail(field, "must be an array of 1 to 256 opcodes");
        return;
    }
    // Failed() ends the loop after the first bad item. The item itself is still appended, which
    // does no harm because the failed Reader makes ParseMachineText drop the whole configuration.
    for (size_t i = 0; !r.Failed() && i < value.size(); ++i) {
        const std::string item = field + "[" + std::to_string(i) + "]";
        CommandMatch match;
        int64_t number = 0;
        // A bare number gives the opcode alone, an object can add features. With [32, {"opcode":
        // 176, "features": 208}] the first match leaves features at its default and the second
        // sets both.
        if (!value[i].is_object()) {
            if (r.Integer(value[i], item, 0, 255, &number)) match.opcode = static_cast<uint8_t>(number);
        } else if (r.OnlyKnown(value[i], item, {"opcode", "features"})) {
            // Recording the failure first keeps the next line from indexing a missing key, which
            // is undefined for a const json object.
            if (!value[i].contains("opcode")) r.Fail(item + ".opcode", "is missing");
            if (!r.Failed() && r.Integer(value[i]["opcode"], item + ".opcode", 0, 255, &number)) {
                match.opcode = static_cast<uint8_t>(number);
            }
            if (value[i].contains("features") && r.Integer(value[i]["features"], item + ".features", 0, 255, &number)) {
                match.features = static_cast<uint8_t>(number);
            }
        }
        rule->commands.push_back(match);
    }
}

void CheckEffectFields(Reader& r, const json& value, const std::string& where, FaultEffect e);
void ReadEffectValues(Reader& r, const json& value, const std::string& where, FaultRule* rule);

// What a rule does, and the fields each effect needs or takes.
void ReadRuleEffect(Reader& r, const json& value, const std::string& where, FaultRule* rule) {
    // As with the opcode, the failure recorded here makes the next test stop before value["do"] is
    // looked up.
    if (!value.contains("do")) r.Fail(where + ".do", "is missing");
    if (r.Failed() || !r.Choice(value["do"], where + ".do",
                                {std::pair{"status", FaultEffect::Status},
                                 {"abort", FaultEffect::Abort},
                                 {"end-phase", FaultEffect::EndPhase},
                                 {"fail-block", FaultEffect::FailBlock},
                                 {"keep-drq", FaultEffect::KeepDrq},
                                 {"change-byte", FaultEffect::ChangeByte},
                                 {"replace-data", FaultEffect::ReplaceData},
                                 {"set-registers", FaultEffect::SetRegisters}},
                                &rule->effect)) {
        return;
    }
    // The check must come first: ReadEffectValues reads whatever field is present without asking
    // whether the effect uses it. As the first problem is the one kept, a stray field is also
    // reported ahead of a bad value in it.
    CheckEffectFields(r, value, where, rule->effect);
    ReadEffectValues(r, value, where, rule);
}

// A field the effect does not use is a mistake, as is a missing one it needs.
void CheckEffectFields(Reader& r, const json& value, const std::string& where, FaultEffect e) {
    // A status rule holds from power-on: it matches no command.
    const bool matches = e != FaultEffect::Status;
    // One row for each field besides "do", with whether this effect accepts it. A new field needs
    // a row here as well as a place in the list of known fields in ReadRule; without the row it
    // would be accepted with every effect.
    const std::pair<const char*, bool> takes[] = {
        {"commands", matches},
        {"lbas", matches},
        {"nth", matches},
        {"from", matches},
        {"status", e == FaultEffect::Status},
        {"error",
         e == FaultEffect::Abort || e == FaultEffect::FailBlock || e == FaultEffect::SetRegisters},
        {"sense", e == FaultEffect::Abort || e == FaultEffect::FailBlock},
        {"busy", e == FaultEffect::Abort},
        {"busyMs", e == FaultEffect::Abort},
        {"block", e == FaultEffect::EndPhase || e == FaultEffect::FailBlock},
        {"byte", e == FaultEffect::ChangeByte},
        {"mask", e == FaultEffect::ChangeByte},
        {"data", e == FaultEffect::ReplaceData},
        {"registers", e == FaultEffect::SetRegisters},
    };
    for (const auto& [name, taken] : takes) {
        if (!taken && value.contains(name)) r.Fail(where + "." + name, "is not used by this \"do\"");
    }
    // Only fields that must be present are listed. "block" is accepted by fail-block too but
    // needed by end-phase alone, so a fail-block rule without it keeps the default block.
    const std::pair<const char*, bool> needs[] = {
        {"status", e == FaultEffect::Status},          {"byte", e == FaultEffect::ChangeByte},
        {"mask", e == FaultEffect::ChangeByte},        {"data", e == FaultEffect::ReplaceData},
        {"registers", e == FaultEffect::SetRegisters}, {"block", e == FaultEffect::EndPhase},
    };
    for (const auto& [name, needed] : needs) {
        if (needed && !value.contains(name)) r.Fail(where + "." + name, "is missing");
    }
}

void ReadRuleRegisters(Reader& r, const json& value, const std::string& field,
                       ResultRegisters* registers) {
    // The two arrays run in parallel: names[i] is stored through slots[i], so both must keep the
    // same order.
    const char* const names[] = {"sectorCount", "lbaLow", "lbaMid", "lbaHigh", "device"};
    std::optional<uint8_t>* const slots[] = {&registers->sectorCount, &registers->lbaLow,
                                             &registers->lbaMid, &registers->lbaHigh,
                                             &registers->device};
    // This also refuses a value that is not an object, so the lookups below work on an object.
    if (!r.OnlyKnown(value, field, {names[0], names[1], names[2], names[3], names[4]})) return;
    if (value.empty()) r.Fail(field, "must name at least one register");
    int64_t number = 0;
    // A register that is not named keeps an empty optional, which is different from one given as
    // 0.
    for (size_t i = 0; !r.Failed() && i < std::size(names); ++i) {
        if (value.contains(names[i]) &&
            r.Integer(value[names[i]], field + "." + names[i], 0, 255, &number)) {
            *slots[i] = static_cast<uint8_t>(number);
        }
    }
}

// Expects CheckEffectFields to have run. Each field is optional here, and one that is absent or
// out of range leaves the rule's own default in place.
void ReadEffectValues(Reader& r, const json& value, const std::string& where, FaultRule* rule) {
    int64_t number = 0;
    if (value.contains("status") && r.Integer(value["status"], where + ".status", 0, 255, &number)) {
        rule->status = static_cast<uint8_t>(number);
    }
    if (value.contains("error") && r.Integer(value["error"], where + ".error", 1, 255, &number)) {
        rule->error = static_cast<uint8_t>(number);
    }
    std::vector<int64_t> sense;
    // Row succeeds only with exactly three numbers, so the indexes below exist. [3, 17, 0] becomes
    // Sense{0x03, 0x11, 0x00}.
    if (value.contains("sense") && r.Row(value["sense"], where + ".sense", kByte3, &sense)) {
        rule->sense = Sense{static_cast<uint8_t>(sense[0]), static_cast<uint8_t>(sense[1]),
                            static_cast<uint8_t>(sense[2])};
    }
    if (value.contains("busy")) {
        r.Choice(value["busy"], where + ".busy",
                 {std::pair{"overhead", AbortTime::Overhead}, {"seek", AbortTime::Seek},
                  {"positioning", AbortTime::Positioning}},
                 &rule->time);
    }
    // Both fields set rule->time. If they could stand together, the fixed time read second would
    // silently replace the named one.
    if (value.contains("busy") && value.contains("busyMs")) r.Fail(where + ".busyMs", "cannot stand with busy");
    if (value.contains("busyMs") && r.Integer(value["busyMs"], where + ".busyMs", 1, 1000000, &number)) {
        rule->time = AbortTime::Fixed;
        // The product needs 64 bits: the longest time allowed, 1000000 ms, is 10^12 ns.
        rule->busyNs = static_cast<uint64_t>(number) * kNsPerMs;
    }
    // Block 0: a phase that ends (or a block that fails) before the first block.
    if (value.contains("block") && r.Integer(value["block"], where + ".block", 0, 255, &number)) {
        rule->block = static_cast<uint32_t>(number);
    }
    // Negative numbers are accepted, hence the signed field in the rule.
    if (value.contains("byte") && r.Integer(value["byte"], where + ".byte", -4096, 4095, &number)) {
        rule->byte = static_cast<int32_t>(number);
    }
    if (value.contains("mask") && r.Integer(value["mask"], where + ".mask", 1, 255, &number)) {
        rule->mask = static_cast<uint8_t>(number);
    }
    // At most a transfer's worth: 256 blocks of a READ LONG.
    if (value.contains("data")) r.Bytes(value["data"], where + ".data", 1, 256 * 520, &rule->data);
    if (value.contains("registers")) {
        ReadRuleRegisters(r, value["registers"], where + ".registers", &rule->registers);
    }
}

// A rule stated directly (drive_faults.h).
void ReadRule(Reader& r, const json& value, const std::string& where, uint32_t sectors, FaultRule* rule) {
    if (!r.OnlyKnown(value, where,
                     {"do", "commands", "lbas", "nth", "from", "status", "error", "sense", "busy",
                      "busyMs", "block", "byte", "mask", "data", "registers"})) {
        return;
    }
    if (value.contains("commands")) ReadRuleCommands(r, value["commands"], where + ".commands", rule);
    std::vector<int64_t> range;
    // Widened before the subtraction so that it fits the signed limits of Row. A drive of 100
    // sectors gives 99 as its last LBA.
    const int64_t last = static_cast<int64_t>(sectors) - 1;
    if (!r.Failed() && value.contains("lbas") && r.Row(value["lbas"], where + ".lbas", {{0, last}, {0, last}}, &range)) {
        // Both ends belong to the range, so [5, 5] is one sector, while [10, 5] is refused.
        if (range[0] > range[1]) r.Fail(where + ".lbas", "must be [first, last] with first <= last");
        rule->hasRange = true;
        rule->firstLba = static_cast<uint32_t>(range[0]);
        rule->lastLba = static_cast<uint32_t>(range[1]);
    }
    int64_t nth = 0;
    // Both fields are stored in rule->nth and only `onward` tells them apart: "nth": 3 gives 3
    // with onward unset, "from": 3 gives 3 with onward true. A rule can hold just one of them.
    if (!r.Failed() && value.contains("nth") && value.contains("from")) r.Fail(where + ".from", "cannot stand with nth");
    if (!r.Failed() && value.contains("nth") && r.Integer(value["nth"], where + ".nth", 0, 0xFFFFFFFF, &nth)) {
        rule->nth = static_cast<uint32_t>(nth);
    }
    if (!r.Failed() && value.contains("from") && r.Integer(value["from"], where + ".from", 1, 0xFFFFFFFF, &nth)) {
        rule->nth = static_cast<uint32_t>(nth);
        rule->onward = true;
    }
    // Last, so a problem in the matching fields is reported before one in the effect.
    if (!r.Failed()) ReadRuleEffect(r, value, where, rule);
}

}  // namespace

void ReadFaults(Reader& r, const json& drive, const std::string& where, DriveConfig* out) {
    if (drive.contains("faults")) {
        const json& faults = drive["faults"];
        if (!faults.is_array() || faults.size() > kMaxFaultRules) {
            r.Fail(where + ".faults", "must be an array of at most " + std::to_string(kMaxFaultRules) +
                                          " fault names and rules");
        }
        for (size_t i = 0; !r.Failed() && i < faults.size(); ++i) {
            const std::string field = where + ".faults[" + std::to_string(i) + "]";
            FaultRule rule;
            if (faults[i].is_object()) {
                // out->sectors bounds the rule's `lbas`, which is why the sector count has to be
                // read before the faults.
                ReadRule(r, faults[i], field, out->sectors, &rule);
                out->faultRules.push_back(rule);
            } else if (!faults[i].is_string() || !NamedFault(faults[i].get<std::string>(), &rule)) {
                r.Fail(field, "must be a rule or one of " + FaultNameList());
            } else {
                // Only the name is stored. NamedFault serves here as the test that the name
                // exists, and the rule it was given is dropped at the end of the pass.
                out->faults.push_back(faults[i].get<std::string>());
            }
        }
    }
    // Comes after `faults` because each key is looked up among the names collected there.
    if (!drive.contains("faultLbas") || r.Failed()) return;
    const json& lbas = drive["faultLbas"];
    if (!lbas.is_object()) r.Fail(where + ".faultLbas", "must be an object of fault name: LBA");
    // Failed() is tested before the body, so it.key(), which throws for anything but an object, is
    // not reached after the failure above.
    for (auto it = lbas.begin(); !r.Failed() && it != lbas.end(); ++it) {
        const std::string field = where + ".faultLbas." + it.key();
        bool listed = false;
        // Rules stated directly are not in out->faults, so they cannot be given an LBA this way;
        // they carry their own `lbas`.
        for (const std::string& name : out->faults) listed = listed || name == it.key();
        int64_t lba = 0;
        if (!listed) {
            r.Fail(field, "names no fault listed in faults");
        } else if (r.Integer(it.value(), field, 0, static_cast<int64_t>(out->sectors) - 1, &lba)) {
            out->faultLbas[it.key()] = static_cast<uint32_t>(lba);
        }
    }
}

}  // namespace sim
