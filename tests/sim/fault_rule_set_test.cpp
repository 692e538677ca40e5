// The fault rule set on its own: what it loads, and how several rules that
// take one command combine (the port-level tests show each effect alone).
#include <gtest/gtest.h>

#include "sim/drive/ata_registers.h"
#include "sim/drive/fault_rule_set.h"
#include "support/rule_builder.h"

namespace {

using namespace sim::ata;

// Runs rule sets built from hand-made configurations against single commands and checks what comes
// back: an abort with its error and busy time, the place of the heads, and whether an effect is
// armed for the data phase. Loaded puts names and rules through a DriveConfig, and TakeCommand
// then gets a command and a timing model. Both objects keep state between calls, since the set
// counts matching commands and the model remembers the heads, so a test that needs a known start
// makes new ones.
constexpr uint32_t kSectors = 1'000'000;

sim::RuleCommand Flush() { return sim::RuleCommand{kCmdFlushCache, 0, false, 0, 0}; }
sim::RuleCommand Seek(uint32_t lba) { return sim::RuleCommand{kCmdSeek, 0, true, lba, 1}; }

// The empty command list makes the rule take the seek the test sends without naming it. busyNs
// counts with AbortTime::Fixed; callers pass 0 where the time is computed.
sim::FaultRule AbortAfter(sim::AbortTime time, uint64_t busyNs, uint8_t error) {
    sim::FaultRule rule = test::Refuses({});
    rule.time = time;
    rule.busyNs = busyNs;
    rule.error = error;
    return rule;
}

// A caller that does not care about problems may leave the pointer out; they then go to a local
// list, so Load gets a valid one either way.
sim::FaultRuleSet Loaded(std::vector<sim::FaultRule> rules, std::vector<std::string> names = {},
                         std::vector<std::string>* problems = nullptr) {
    sim::DriveConfig config;
    config.faults = std::move(names);
    config.faultRules = std::move(rules);
    std::vector<std::string> ignored;
    sim::FaultRuleSet set;
    set.Load(config, problems != nullptr ? problems : &ignored);
    return set;
}

TEST(FaultRuleSetTest, LoadsTheNamedFaultsFirstAndAppliesNoMoreThanTheCap) {
    // These rules reach the cap by themselves, so the flush rule added behind them cannot fit.
    std::vector<sim::FaultRule> rules(sim::kMaxFaultRules, test::Refuses({{kCmdReadVerify, {}}}));
    rules.push_back(test::Refuses({{kCmdFlushCache, {}}}));  // one past the cap with the named one
    std::vector<std::string> problems;
    sim::FaultRuleSet set = Loaded(rules, {"never-ready", "melted-platter"}, &problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("unknown fault \"melted-platter\""), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("more than 64 fault rules"), std::string::npos) << problems[1];
    // Had the named fault been loaded after the listed rules, it would have fallen past the cap
    // and this status would be missing.
    EXPECT_EQ(set.RestingStatus(), uint8_t{0x00}) << "the named status rule is kept";
    EXPECT_FALSE(set.Hangs());
    sim::DriveTiming timing({}, kSectors);
    EXPECT_FALSE(set.TakeCommand(Flush(), timing)) << "the rule past the cap is left out";
    // The same rule alone does take a flush, so the refusal to act above comes from the cap and
    // not from a rule that fails to match.
    EXPECT_TRUE(Loaded({test::Refuses({{kCmdFlushCache, {}}})}).TakeCommand(Flush(), timing));
    EXPECT_TRUE(Loaded({}, {"busy-forever"}).Hangs());
}

TEST(FaultRuleSetTest, SeveralAbortRulesOnOneCommand) {
    struct Case {
        const char* what;
        std::vector<sim::FaultRule> rules;
        uint64_t busyNs;  // 0: the seek's
        uint8_t error;
        uint32_t headAfter;  // a computed time moves the heads, a fixed one does not
    };
    const uint64_t overhead = sim::TimingParameters{}.commandOverheadNs;
    // With fixed times 5, 9 and 7 the abort lasts 9 ns but keeps the first rule's IDNF. In the
    // third case the later rule's seek is ignored, so the heads stay at 0.
    const Case cases[] = {
        {"the first gives the error, the longest fixed time wins",
         {AbortAfter(sim::AbortTime::Fixed, 5, kErrorIdnf),
          AbortAfter(sim::AbortTime::Fixed, 9, kErrorUnc),
          AbortAfter(sim::AbortTime::Fixed, 7, kErrorAbrt)},
         9,
         kErrorIdnf,
         0},
        {"a fixed time of a later rule wins over the first's seek",
         {AbortAfter(sim::AbortTime::Seek, 0, kErrorIdnf),
          AbortAfter(sim::AbortTime::Fixed, 3, kErrorAbrt)},
         3,
         kErrorIdnf,
         0},
        {"without a fixed time the first computes it",
         {AbortAfter(sim::AbortTime::Overhead, 0, kErrorAbrt),
          AbortAfter(sim::AbortTime::Seek, 0, kErrorIdnf)},
         overhead,
         kErrorAbrt,
         0},
        {"the first's seek moves the heads",
         {AbortAfter(sim::AbortTime::Seek, 0, kErrorIdnf)},
         0,
         kErrorIdnf,
         500'000},
    };
    for (const Case& c : cases) {
        sim::FaultRuleSet set = Loaded(c.rules);
        sim::DriveTiming timing({}, kSectors);
        const std::optional<sim::RuleFailure> abort = set.TakeCommand(Seek(500'000), timing);
        ASSERT_TRUE(abort) << c.what;
        // Measured on a new model with its heads at 0; the one used above may already stand at
        // 500,000, from where the seek would have no distance.
        const uint64_t seekNs = sim::DriveTiming({}, kSectors).Seek(500'000);
        EXPECT_EQ(abort->busyNs, c.busyNs != 0 ? c.busyNs : seekNs) << c.what;
        EXPECT_EQ(abort->error, c.error) << c.what;
        EXPECT_EQ(timing.HeadPosition(), c.headAfter) << c.what;
        EXPECT_FALSE(set.Armed()) << c.what << ": an abort arms nothing";
    }
}

TEST(FaultRuleSetTest, PhaseRulesAreArmedForTheCommandsTheyTakeUntilTheNext) {
    sim::FaultRule endPhase;
    endPhase.commands = {{kCmdReadSectors, {}}};
    endPhase.effect = sim::FaultEffect::EndPhase;
    endPhase.block = 2;
    endPhase.nth = 2;
    sim::FaultRuleSet set = Loaded({endPhase});
    sim::DriveTiming timing({}, kSectors);
    const sim::RuleCommand read{kCmdReadSectors, 0, true, 10, 4};
    std::vector<bool> armed;
    for (int i = 0; i < 3; ++i) {
        // Clears what the previous command armed; without it the third pass could still see the
        // second one's effect.
        set.Disarm();
        // A phase rule that matches does not refuse the command, so this is false even on the pass
        // that arms it.
        EXPECT_FALSE(set.TakeCommand(read, timing));
        armed.push_back(set.Armed());
        if (set.Armed()) {
            EXPECT_FALSE(set.EndsPhase(1));
            EXPECT_TRUE(set.EndsPhase(2));
            EXPECT_FALSE(set.BlockFailure(2, true)) << "only the armed effect acts";
        }
    }
    EXPECT_EQ(armed, (std::vector<bool>{false, true, false})) << "the second matching command only";
}

}  // namespace
