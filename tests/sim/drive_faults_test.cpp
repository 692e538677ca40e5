// Each injected fault, seen through the ports as a host driver sees it.
#include <gtest/gtest.h>

#include "port_helpers.h"
#include "support/rule_builder.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;
constexpr uint8_t kReadyErr = kReady | kStatusErr;

// Tests set up a drive either by fault name through BootWith or by explicit rules through
// BootWithRules. This class adds no check of the protocol log at teardown, so tests that care
// about violations ask the machine themselves.
class DriveFaultTest : public test::SimFixture {
protected:
    // The keys of lbas are fault names. A fault listed there acts only on commands that touch its
    // LBA; the others are not tied to an address.
    sim::Machine& BootWith(std::vector<std::string> faults, std::map<std::string, uint32_t> lbas = {}) {
        sim::DriveConfig drive = Drive(0);
        drive.faults = std::move(faults);
        drive.faultLbas = std::move(lbas);
        return Boot(MachineWith({drive}));
    }
    // Simulated nanoseconds, moved by the machine and not by the host, so time limits can be
    // checked closely without real waiting.
    uint64_t Now() { return machine->GetClock().Now(); }
    // The order of the rules matters: where two rules give the same data or register, the earlier
    // one wins.
    sim::Machine& BootWithRules(std::vector<sim::FaultRule> rules) {
        sim::DriveConfig drive = Drive(0);
        drive.faultRules = std::move(rules);
        return Boot(MachineWith({drive}));
    }
};

// Sets no command list, range or count, so those keep their defaults. The block is the number of
// blocks that still arrive before the effect: 0 acts before the first one.
sim::FaultRule PhaseRule(sim::FaultEffect effect, uint32_t block) {
    sim::FaultRule rule;
    rule.effect = effect;
    rule.block = block;
    return rule;
}

TEST_F(DriveFaultTest, BusyForeverStaysBusyThroughResetAndPollsCostMilliseconds) {
    BootWith({"busy-forever"});
    EXPECT_EQ(In(0, kRegStatus), kStatusBsy);
    // A software reset: SRST is set and then released. The fault must survive it.
    platform::OutByte(kPrimaryControl, kControlSrst);
    platform::OutByte(kPrimaryControl, 0);
    const uint64_t start = Now();
    // The wait can only time out because polling moves the simulated clock. If polls were free, a
    // driver waiting for this drive would loop forever.
    EXPECT_FALSE(WaitNotBusy(0, 3000));
    const uint64_t elapsed = Now() - start;
    // At about 1 ms a poll, a limit of 3000 ms should take between 2.999 s and 3.010 s of
    // simulated time.
    EXPECT_GE(elapsed, 3 * sim::kNsPerSecond - sim::kNsPerMs) << "each poll moves the clock about 1 ms";
    EXPECT_LE(elapsed, 3 * sim::kNsPerSecond + 10 * sim::kNsPerMs);
    EXPECT_EQ(In(0, kRegLbaLow), kStatusBsy) << "a busy device shows status everywhere";
}

// Neither drive hangs in BSY, so a driver that waits only for BSY to clear would take it for
// usable. The status must stay wrong after a reset as well.
TEST_F(DriveFaultTest, NeverReadyAndDeviceFaultNeverLookReady) {
    struct Case {
        const char* fault;
        uint8_t status;
    };
    const Case cases[] = {
        {"never-ready", 0x00},
        {"device-fault", kStatusDrdy | kStatusDf | kStatusDsc},
    };
    for (const Case& c : cases) {
        BootWith({c.fault});
        // The first pass reads the status after power-on, the second after the reset at the end of
        // the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(In(0, kRegStatus), c.status) << c.fault;
            platform::OutByte(kPrimaryControl, kControlSrst);
            platform::OutByte(kPrimaryControl, 0);
            WaitNotBusy(0);
        }
        const uint64_t start = Now();
        for (int i = 0; i < 100; ++i) In(0, kRegStatus);
        // 100 polls of about 1 ms each; the limit of 99 ms allows for one that costs less.
        EXPECT_GE(Now() - start, 100 * sim::kNsPerMs - sim::kNsPerMs) << c.fault << ": polls cost time";
        Result r = RunNonData(0, LbaTask(kCmdReadVerify, 0, 1));
        // The refusal adds ERR to the faulty status and does not replace it: never-ready ends with
        // ERR alone, without DRDY.
        EXPECT_EQ(r.status, c.status | kStatusErr) << c.fault << ": a command is refused";
        EXPECT_EQ(r.error, kErrorAbrt) << c.fault;
    }
}

TEST_F(DriveFaultTest, IdentifyAborted) {
    BootWith({"identify-aborted"});
    Result r{};
    std::vector<uint8_t> data = RunDataIn(0, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &r);
    // The command is refused before any block is offered, so nothing can be read, not even a
    // partial block.
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(r.status, kReadyErr);
    EXPECT_EQ(r.error, kErrorAbrt);
}

TEST_F(DriveFaultTest, BufferCorruptChangesExactlyOneByte) {
    BootWith({"buffer-corrupt"});
    // With zeros written, a changed byte stands out whatever value it takes.
    const std::vector<uint8_t> written(512, 0x00);
    RunDataOut(0, Task{0, 1, 0, 0, 0, 0xA0, kCmdWriteBuffer}, written);
    Result r{};
    std::vector<uint8_t> back = RunDataIn(0, Task{0, 1, 0, 0, 0, 0xA0, kCmdReadBuffer}, 1, &r);
    ASSERT_EQ(back.size(), 512u);
    // Neither the status nor the error register gives the fault away; a driver finds it only by
    // comparing the data.
    EXPECT_EQ(r.status, kReady) << "the command itself succeeds";
    int differing = 0;
    // The comparison yields 0 or 1, so the sum is the number of bytes that differ.
    for (size_t i = 0; i < 512; ++i) differing += back[i] != written[i];
    EXPECT_EQ(differing, 1);
}

TEST_F(DriveFaultTest, FailingSeeks) {
    struct Case {
        const char* fault;
        uint8_t error;
    };
    for (const Case& c : {Case{"seek-aborted", kErrorAbrt}, Case{"seek-idnf", kErrorIdnf}}) {
        // Binds the fault to LBA 5000. The seek to 4999 below shows that the sector just before it
        // is not affected.
        BootWith({c.fault}, {{c.fault, 5000}});
        EXPECT_EQ(RunNonData(0, LbaTask(kCmdSeek, 4999, 0)).status, kReady) << c.fault << ": other LBAs";
        Result r = RunNonData(0, LbaTask(kCmdSeek, 5000, 0));
        EXPECT_EQ(r.status, kReadyErr) << c.fault;
        EXPECT_EQ(r.error, c.error) << c.fault;
    }
}

TEST_F(DriveFaultTest, DrqKeptAfterTheLastBlock) {
    BootWith({"drq-kept"});
    // Runs the read by hand, because the point is the status that remains after the last block,
    // where DRQ should have dropped.
    Issue(0, LbaTask(kCmdReadSectors, 10, 2));
    for (int block = 0; block < 2; ++block) {
        ASSERT_TRUE(WaitNotBusy(0));
        ASSERT_TRUE(AltStatus(0) & kStatusDrq);
        ReadBlock(0);
    }
    EXPECT_EQ(AltStatus(0), kReady | kStatusDrq) << "all data arrived, DRQ still set";
    // Reading the status register does not clear the leftover DRQ either; it takes a new command.
    EXPECT_EQ(In(0, kRegStatus), kReady | kStatusDrq);
    EXPECT_EQ(RunNonData(0, LbaTask(kCmdReadVerify, 0, 1)).status, kReady) << "the next command clears it";
}

TEST_F(DriveFaultTest, DrqDroppedEndsAfterTheFirstBlockWithoutError) {
    BootWith({"drq-dropped"});
    Result r{};
    std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, 10, 4), 4, &r);
    // Four sectors were asked for and one came. With a ready status and no error, the short length
    // is the only sign of the fault.
    EXPECT_EQ(data.size(), 512u);
    EXPECT_EQ(r.status, kReady);
    EXPECT_EQ(r.error, 0);
}

TEST_F(DriveFaultTest, ErrMidPhaseFailsTheSecondBlockWithItsLba) {
    BootWith({"err-mid-phase"});
    Result r{};
    std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, 0x300, 4), 4, &r);
    EXPECT_EQ(data.size(), 512u);
    EXPECT_EQ(r.status, kReadyErr);
    EXPECT_EQ(r.error, kErrorUnc);
    // The second block of a read from 0x300 is LBA 0x301, hence 0x01 low and 0x03 mid.
    EXPECT_EQ(r.lbaLow, 0x01);
    EXPECT_EQ(r.lbaMid, 0x03);
}

TEST_F(DriveFaultTest, FaultBoundToAnLbaSparesOtherRanges) {
    BootWith({"drq-dropped"}, {{"drq-dropped", 1000}});
    Result r{};
    EXPECT_EQ(RunDataIn(0, LbaTask(kCmdReadSectors, 900, 4), 4, &r).size(), 4u * 512);
    // The range 998 to 1001 contains LBA 1000. The fault still ends the transfer after the first
    // block and not at the bound sector.
    EXPECT_EQ(RunDataIn(0, LbaTask(kCmdReadSectors, 998, 4), 4, &r).size(), 512u);
    Result id{};
    // IDENTIFY has no LBA, so a fault bound to one leaves it alone.
    EXPECT_EQ(RunDataIn(0, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &id).size(), 512u);
}

TEST_F(DriveFaultTest, FaultsOfOneDriveLeaveItsNeighbourAlone) {
    sim::DriveConfig master = Drive(0);
    master.faults = {"busy-forever"};
    // Both drives share a channel, so the one that stays busy must not hide the registers of the
    // other when that is selected.
    Boot(MachineWith({master, Drive(1)}));
    Result r{};
    EXPECT_EQ(RunDataIn(1, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &r).size(), 512u);
    EXPECT_EQ(r.status, kReady);
}

// --- Rules stated directly.

TEST_F(DriveFaultTest, AnAbortRuleTakesOnlyItsNthMatchingCommandInItsRange) {
    // The empty features value matches any. The range, count, error, sense and time set below each
    // narrow the rule or shape its refusal.
    sim::FaultRule rule = test::Refuses({{kCmdReadVerify, {}}});
    rule.hasRange = true;
    rule.firstLba = 100;
    rule.lastLba = 199;
    rule.nth = 2;
    rule.error = kErrorUnc;
    rule.sense = sim::Sense{0x03, 0x11, 0x00};
    // Fixed makes busyNs the whole time of the refused command, which the trace shows below as
    // exactly 7 ms.
    rule.time = sim::AbortTime::Fixed;
    rule.busyNs = 7 * sim::kNsPerMs;
    BootWithRules({rule});
    struct Step {
        Task task;
        uint8_t status;
    };
    // A command counts if its opcode matches and its sectors overlap 100 to 199, even in part. The
    // verify of 90 to 109 therefore counts as the second match and is refused, and the third
    // passes because the rule is not set to go on.
    const Step steps[] = {
        {LbaTask(kCmdReadVerify, 150, 1), kReady},       // first in range
        {LbaTask(kCmdReadVerify, 10, 1), kReady},        // outside: not counted
        {LbaTask(kCmdReadSectors, 150, 0), kReady},      // another opcode: not counted
        {LbaTask(kCmdReadVerify, 90, 20), kReadyErr},    // overlaps the range: the second
        {LbaTask(kCmdReadVerify, 150, 1), kReady},       // the third
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        // With the trace emptied before each step, its first entry belongs to the command of this
        // step.
        machine->ClearTrace();
        Result r{};
        if (steps[i].task.command == kCmdReadSectors) {
            // The task has a sector count of 0, which means 256 blocks to fetch.
            RunDataIn(0, steps[i].task, 256, &r);
        } else {
            r = RunNonData(0, steps[i].task);
        }
        EXPECT_EQ(r.status, steps[i].status) << "step " << i;
        if (r.status & kStatusErr) {
            EXPECT_EQ(r.error, kErrorUnc);
            EXPECT_EQ(machine->DriveAt(0)->Store().LastSense(), (sim::Sense{0x03, 0x11, 0x00}));
            const sim::TraceEntry& e = machine->Trace().front();
            EXPECT_EQ(e.endNs - e.startNs, 7 * sim::kNsPerMs) << "the fixed busy time";
        }
    }
}

TEST_F(DriveFaultTest, ARuleFromTheNthTakesThatCommandAndEveryLaterOne) {
    sim::FaultRule rule = test::Refuses({{kCmdFlushCache, {}}});
    rule.nth = 3;
    // nth gives the first command to be refused and onward keeps the rule active after it: of five
    // flushes, the first two pass and the last three fail.
    rule.onward = true;
    BootWithRules({rule});
    std::vector<uint8_t> statuses;
    for (int i = 0; i < 5; ++i) statuses.push_back(RunNonData(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdFlushCache}).status);
    EXPECT_EQ(statuses, (std::vector<uint8_t>{kReady, kReady, kReadyErr, kReadyErr, kReadyErr}));
}

TEST_F(DriveFaultTest, AnAbortRuleWithoutSenseKeepsTheLastSense) {
    sim::FaultRule rule = test::Refuses({{kCmdFlushCache, {}}});
    BootWithRules({rule});
    // The flush rule does not match this read. It fails on its own, which leaves a sense for the
    // refused flush to keep.
    RunNonData(0, LbaTask(kCmdReadSectors, 5000000, 1));  // beyond the end: a sense of its own
    const sim::Sense before = machine->DriveAt(0)->Store().LastSense();
    // If the sense were still empty here, the comparison at the end would pass without proving
    // anything.
    ASSERT_NE(before, (sim::Sense{}));
    Result r = RunNonData(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdFlushCache});
    EXPECT_EQ(r.status, kReadyErr);
    EXPECT_EQ(r.error, kErrorAbrt);
    EXPECT_EQ(machine->DriveAt(0)->Store().LastSense(), before);
}

TEST_F(DriveFaultTest, AFeaturesValueNarrowsTheCommandsARuleTakes) {
    // The second value narrows the match to one features code, so 82h with the same opcode must
    // still succeed.
    sim::FaultRule rule = test::Refuses({{kCmdSetFeatures, 0x02}});
    BootWithRules({rule});
    EXPECT_EQ(RunNonData(0, Task{0x82, 0, 0, 0, 0, 0xA0, kCmdSetFeatures}).status, kReady);
    EXPECT_EQ(RunNonData(0, Task{0x02, 0, 0, 0, 0, 0xA0, kCmdSetFeatures}).status, kReadyErr);
}

TEST_F(DriveFaultTest, PhaseRulesActAtTheBoundaryAfterTheirBlock) {
    struct Case {
        const char* what;
        sim::FaultRule rule;
        size_t bytes;
        uint8_t status;
        uint8_t error;
        uint8_t lbaLow;
    };
    // No error is set here, and the expected result shows that fail-block then reports UNC. The
    // next rule overrides that with IDNF.
    sim::FaultRule unc = PhaseRule(sim::FaultEffect::FailBlock, 3);
    sim::FaultRule idnf = PhaseRule(sim::FaultEffect::FailBlock, 2);
    idnf.error = kErrorIdnf;
    // LBA low depends on the effect. Ending the phase after 3 blocks leaves the last sector sent,
    // 0x42, and ending it at block 0 leaves the start, 0x40. Failing block 3 names the sector that
    // failed, 0x43.
    const Case cases[] = {
        {"end-phase after 3 blocks", PhaseRule(sim::FaultEffect::EndPhase, 3), 3 * 512, kReady, 0,
         0x40 + 2},
        {"end-phase at block 0: no data, no error", PhaseRule(sim::FaultEffect::EndPhase, 0), 0,
         kReady, 0, 0x40},
        {"fail-block 3: UNC at its sector", unc, 3 * 512, kReadyErr, kErrorUnc, 0x40 + 3},
        {"fail-block 2 with its own error", idnf, 2 * 512, kReadyErr, kErrorIdnf, 0x40 + 2},
    };
    for (const Case& c : cases) {
        BootWithRules({c.rule});
        Result r{};
        const std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, 0x40, 6), 6, &r);
        EXPECT_EQ(data.size(), c.bytes) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.lbaLow, c.lbaLow) << c.what;
    }
}

TEST_F(DriveFaultTest, ChangeByteCountsOverTheWholeTransferOrFromItsEnd) {
    // Byte 700 lies in the second sector at offset 188. A negative value counts from the end, so
    // -1 is byte 1535, the last of three sectors.
    for (int32_t byte : {700, -1}) {
        sim::FaultRule rule;
        rule.commands = {{kCmdReadSectors, {}}};
        rule.effect = sim::FaultEffect::ChangeByte;
        rule.byte = byte;
        // The mask is XORed into the byte. The sectors were never written and read as zero, so the
        // changed byte comes out as 0x81 itself.
        rule.mask = 0x81;
        BootWithRules({rule});
        Result r{};
        const std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, 0x40, 3), 3, &r);
        ASSERT_EQ(data.size(), 3u * 512);
        const size_t changed = byte < 0 ? data.size() - 1 : static_cast<size_t>(byte);
        for (size_t i = 0; i < data.size(); ++i) {
            EXPECT_EQ(data[i], i == changed ? 0x81 : 0x00) << "byte " << i;
        }
        uint8_t stored[512];
        // Looks up the sector that held the changed byte directly in the store: the change happens
        // on the way to the host only.
        machine->DriveAt(0)->Store().ReadSector(0x40 + changed / 512, stored);
        EXPECT_EQ(stored[changed % 512], 0x00) << "the media keeps the right byte";
    }
}

// The registers a set-registers rule gives: sector count, LBA low, mid,
// high, device; none: left as the command leaves it.
sim::ResultRegisters Given(std::optional<uint8_t> sectorCount, std::optional<uint8_t> lbaLow = {},
                           std::optional<uint8_t> lbaMid = {}, std::optional<uint8_t> lbaHigh = {},
                           std::optional<uint8_t> device = {}) {
    // An empty value is not the same as 0: an explicit 0 is put in the register.
    return sim::ResultRegisters{sectorCount, lbaLow, lbaMid, lbaHigh, device};
}

// Leaves, with the error an aborted command takes.
sim::FaultRule LeavesWithError(std::vector<sim::CommandMatch> commands,
                               sim::ResultRegisters registers, uint8_t error) {
    // The error takes effect only when the command ends with ERR; the registers are given either
    // way.
    sim::FaultRule rule = test::Leaves(std::move(commands), registers);
    rule.error = error;
    return rule;
}

TEST_F(DriveFaultTest, ReplaceDataSendsTheGivenBytesThenZerosInTheDrivesOwnBlocks) {
    // 700 bytes end inside the second of three blocks, so the change to zeros falls in the middle
    // of a block and the third block is zero throughout.
    std::vector<uint8_t> given(700);
    for (size_t i = 0; i < given.size(); ++i) given[i] = static_cast<uint8_t>(i * 7 + 1);
    sim::FaultRule change;
    change.commands = {{kCmdReadSectors, {}}};
    change.effect = sim::FaultEffect::ChangeByte;
    change.byte = 3;
    change.mask = 0x0F;
    sim::DriveConfig drive = Drive(0);
    drive.badSectors = {0x50};
    // Two rules supply data for the same command and the first one wins, so no 0xEE may appear.
    // The change-byte rule between them still works on the bytes that were sent.
    drive.faultRules = {test::Sends({{kCmdReadSectors, {}}}, given), change,
                        test::Sends({{kCmdReadSectors, {}}}, std::vector<uint8_t>(2000, 0xEE))};
    Boot(MachineWith({drive}));
    // The media gets a value of its own, so the zeros after the given bytes cannot be mistaken for
    // unwritten sectors.
    RunDataOut(0, LbaTask(kCmdWriteSectors, 0x40, 3), std::vector<uint8_t>(3 * 512, 0x77));

    Result r{};
    const std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, 0x40, 3), 3, &r);
    ASSERT_EQ(data.size(), 3u * 512) << "the transfer keeps its length";
    EXPECT_EQ(r.status, kReady);
    for (size_t i = 0; i < data.size(); ++i) {
        // Byte 3 of the given data is 3 * 7 + 1 = 0x16, and XOR with 0x0F makes it 0x19.
        const uint8_t expected = i == 3             ? static_cast<uint8_t>(given[3] ^ 0x0F)
                                 : i < given.size() ? given[i]
                                                    : 0;
        ASSERT_EQ(data[i], expected)
            << "byte " << i << ": the first rule's bytes, change-byte over them, then 00h";
    }
    uint8_t stored[512];
    machine->DriveAt(0)->Store().ReadSector(0x40, stored);
    EXPECT_EQ(stored[0], 0x77) << "the media keeps its own data";

    // Sector 0x4F is good and 0x50 is bad, so one block arrives and the second fails, although the
    // rule has data for both.
    const std::vector<uint8_t> failing = RunDataIn(0, LbaTask(kCmdReadSectors, 0x4F, 2), 2, &r);
    EXPECT_EQ(failing.size(), 512u) << "an unreadable sector still fails its block";
    EXPECT_EQ(r.status, kReadyErr);
    EXPECT_EQ(r.error, kErrorUnc);

    const std::vector<uint8_t> identify =
        RunDataIn(0, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &r);
    EXPECT_EQ(IdentifyString(identify, 27, 20).substr(0, 17), "ZORVALE KRS6857EG")
        << "other commands untouched";
}

TEST_F(DriveFaultTest, ReplaceDataLongerThanTheTransferSendsOnlyTheTransfer) {
    BootWithRules({test::Sends({{kCmdIdentify, {}}}, std::vector<uint8_t>(1024, 0x5A))});
    Result r{};
    // Asks for up to two blocks although IDENTIFY has one, so a drive that offered the surplus
    // bytes as another block would be caught.
    const std::vector<uint8_t> data = RunDataIn(0, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 2, &r);
    EXPECT_EQ(data, std::vector<uint8_t>(512, 0x5A));
    EXPECT_EQ(r.status, kReady) << "no DRQ after the one block";
    EXPECT_TRUE(machine->ProtocolViolations().empty());
}

TEST_F(DriveFaultTest, SetRegistersGivesTheNamedRegistersWhenTheCommandEnds) {
    const Task returnStatus{kSmartReturnStatus,  0,    0,        kSmartSignatureMid,
                            kSmartSignatureHigh, 0xA0, kCmdSmart};
    const Task flush{0, 0, 0, 0, 0, 0xA0, kCmdFlushCache};
    // Matches the opcode together with the subcommand in the features register, so other SMART
    // commands would not be touched.
    const sim::CommandMatch smartStatus{kCmdSmart, kSmartReturnStatus};
    struct Case {
        // A case with 0 blocks runs as a command without data; otherwise blocks is the number to
        // read.
        const char* what;
        std::vector<sim::FaultRule> rules;
        Task task;
        int blocks;
        Result expected;  // status, error, sector count, LBA low, mid, high, device
    };
    // Registers are settled one by one: the first rule that gives a register wins, later rules
    // fill in the rest, and those nobody gives stay as the command left them. In the second case
    // mid is 0x01 from the first rule and high is 0x03 from the second. The last two cases show
    // that a given error needs a command that ends with ERR.
    const Case cases[] = {
        {"one byte of the SMART status pair",
         {test::Leaves({smartStatus}, Given({}, {}, kSmartExceededMid))},
         returnStatus,
         0,
         {kReady, 0, 0, 0, kSmartExceededMid, kSmartSignatureHigh, 0xA0}},
        {"the first rule gives a register, a later one the rest",
         {test::Leaves({smartStatus}, Given({}, {}, 0x01)),
          test::Leaves({smartStatus}, Given({}, {}, 0x02, 0x03))},
         returnStatus,
         0,
         {kReady, 0, 0, 0, 0x01, 0x03, 0xA0}},
        {"after the last block of a data-in command",
         {test::Leaves({{kCmdReadSectors, {}}}, Given(0x33, 0x44, {}, {}, 0xE5))},
         LbaTask(kCmdReadSectors, 0x40, 2),
         2,
         {kReady, 0, 0x33, 0x44, 0x00, 0x00, 0xE5}},
        {"an aborted command takes the given error",
         {test::Refuses({{kCmdFlushCache, {}}}),
          LeavesWithError({{kCmdFlushCache, {}}}, Given({}, {}, {}, 0x12), kErrorIdnf)},
         flush,
         0,
         {kReadyErr, kErrorIdnf, 0, 0, 0, 0x12, 0xA0}},
        {"a command without ERR keeps its error register clear",
         {LeavesWithError({{kCmdFlushCache, {}}}, Given(7), kErrorIdnf)},
         flush,
         0,
         {kReady, 0, 7, 0, 0, 0, 0xA0}},
    };
    for (const Case& c : cases) {
        BootWithRules(c.rules);
        Result r{};
        if (c.blocks > 0) {
            RunDataIn(0, c.task, c.blocks, &r);
        } else {
            r = RunNonData(0, c.task);
        }
        const Result& e = c.expected;
        // Comparing the seven registers as one vector prints them together when a case fails.
        EXPECT_EQ(std::vector<uint8_t>(
                      {r.status, r.error, r.sectorCount, r.lbaLow, r.lbaMid, r.lbaHigh, r.device}),
                  std::vector<uint8_t>(
                      {e.status, e.error, e.sectorCount, e.lbaLow, e.lbaMid, e.lbaHigh, e.device}))
            << c.what;
        EXPECT_TRUE(machine->ProtocolViolations().empty()) << c.what;
    }
}

TEST_F(DriveFaultTest, ACommandRefusedBeforeTheRulesKeepsNoRegistersOfTheOneBefore) {
    // An empty command list matches every command that gets as far as the rules.
    BootWithRules({test::Leaves({}, Given(0x99))});
    Result r{};
    RunDataIn(0, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &r);
    EXPECT_EQ(r.sectorCount, 0x99);
    r = RunNonData(0, Task{0, 0x01, 0, 0, 0, 0xA0, 0x8A});  // an opcode the drive lacks
    EXPECT_EQ(r.status, kReadyErr);
    // The drive refuses the opcode before looking at the rules, so the count is the 0x01 just
    // written, neither the rule's 0x99 nor a leftover from the IDENTIFY.
    EXPECT_EQ(r.sectorCount, 0x01) << "as written";
}

TEST_F(DriveFaultTest, AnUnknownFaultNameIsReportedNotDropped) {
    BootWith({"drq-kept", "melted-platter"});
    const std::vector<std::string> violations = machine->ProtocolViolations();
    // Exactly one entry: the known name beside it must not be reported, and the unknown one must
    // not stop the boot.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("unknown fault \"melted-platter\""), std::string::npos) << violations[0];
}

}  // namespace
