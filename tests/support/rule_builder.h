// Fault rules of the simulated drives by what they do to the commands they
// take; a test adds what narrows a rule (nth, range) or details its answer
// (error, sense).  Free of the test framework, so the fuzz harnesses use it
// too.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/drive/drive_faults.h"

namespace test {

// The drive refuses the commands: ABRT in the error register, the sense of
// the last error kept.
inline sim::FaultRule Refuses(std::vector<sim::CommandMatch> commands) {
    sim::FaultRule rule;
    rule.commands = std::move(commands);
    rule.effect = sim::FaultEffect::Abort;
    return rule;
}

// The commands send `data` (whole sectors) instead of the drive's own.
inline sim::FaultRule Sends(std::vector<sim::CommandMatch> commands, std::vector<uint8_t> data) {
    sim::FaultRule rule;
    rule.commands = std::move(commands);
    rule.effect = sim::FaultEffect::ReplaceData;
    rule.data = std::move(data);
    return rule;
}

// The commands leave these registers when they end.
inline sim::FaultRule Leaves(std::vector<sim::CommandMatch> commands,
                             const sim::ResultRegisters& registers) {
    sim::FaultRule rule;
    rule.commands = std::move(commands);
    rule.effect = sim::FaultEffect::SetRegisters;
    rule.registers = registers;
    return rule;
}

}  // namespace test
