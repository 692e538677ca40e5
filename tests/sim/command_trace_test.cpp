// The machine's command trace: what the host wrote, when each command
// started and ended on the machine clock, its result and the sectors moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "port_helpers.h"
#include "sim/drive/drive_timing.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;
using sim::TraceEntry;

// The status byte expected of an idle drive after a good command: ready and seek complete, with no
// error and no data request.
constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;

class CommandTraceTest : public test::SimFixture {
protected:
    // Positions 0 and 3 sit on different channels and each has an empty neighbour, so a reset on
    // the primary control port leaves drive 3 alone, and positions 1 and 2 are free for the test
    // of unanswered commands.
    void SetUp() override { Boot(MachineWith({Drive(0), Drive(3)})); }
    // Needs at least one entry, as `back()` on an empty trace is undefined. The result refers into
    // the trace itself, so it must not be used after `ClearTrace`.
    const TraceEntry& Last() { return machine->Trace().back(); }
};

TEST_F(CommandTraceTest, ANonDataCommandEndsWhenItsModelledBusyTimeRunsOut) {
    // The fields run features, count, LBA low, mid, high, device, command. Nearly all differ, so
    // an entry that mixed up two registers would show. 0xE0 selects LBA addressing on device 0.
    RunNonData(0, Task{0x11, 8, 0x34, 0x12, 0x00, 0xE0, kCmdReadVerify});
    ASSERT_EQ(machine->Trace().size(), 1u);
    const TraceEntry& e = Last();
    EXPECT_EQ(e.kind, TraceEntry::Kind::Command);
    EXPECT_EQ(e.position, 0);
    EXPECT_EQ((std::array<uint8_t, 7>{e.features, e.sectorCount, e.lbaLow, e.lbaMid, e.lbaHigh, e.device,
                                      e.command}),
              (std::array<uint8_t, 7>{0x11, 8, 0x34, 0x12, 0x00, 0xE0, kCmdReadVerify}));
    // High 0x00, mid 0x12 and low 0x34 join to 0x001234. The upper bits of the device byte 0xE0
    // must stay out of the address.
    EXPECT_EQ(e.Lba28(), 0x1234u);
    // A separate timing model gives the expected duration, and the match is exact to the
    // nanosecond. Its default parameters and 1000000 sectors therefore have to agree with the
    // drive the fixture boots.
    sim::DriveTiming timing(sim::TimingParameters{}, 1000000);
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.endNs - e.startNs, timing.MediaCommand(0x1234, 8));
    EXPECT_EQ(e.status, kReady);
    EXPECT_EQ(e.error, 0);
    EXPECT_EQ(e.sectors, 0u) << "a verify moves no data";
}

TEST_F(CommandTraceTest, ResultsAndSectorsMovedPerCommand) {
    struct Case {
        const char* what;
        int position;
        Task task;
        // The data blocks the host tries to read, which may be more than the drive delivers, and
        // below it the 16-bit words in each block.
        int blocks;
        int words;
        uint8_t status;
        uint8_t error;
        // Counts sectors, not words: READ LONG moves 260 words rather than 256 and still counts as
        // one.
        uint32_t sectors;
    };
    // The last case asks for 4 sectors from 999999, the last one on a drive of 1000000. The first
    // sector exists, yet the expected count is 0: the command fails as a whole before any data
    // moves.
    const Case cases[] = {
        {"read of 3 sectors", 3, LbaTask(kCmdReadSectors, 50, 3), 3, 256, kReady, 0, 3},
        {"read long", 0, LbaTask(kCmdReadLong, 9, 1), 1, 260, kReady, 0, 1},
        {"identify", 0, Task{0, 0, 0, 0, 0, 0xA0, kCmdIdentify}, 1, 256, kReady, 0, 1},
        {"unknown opcode", 3, Task{0, 0, 0, 0, 0, 0xA0, 0x01}, 0, 256, kReady | kStatusErr, kErrorAbrt, 0},
        {"read past the end", 0, LbaTask(kCmdReadSectors, 999999, 4), 4, 256, kReady | kStatusErr,
         kErrorIdnf, 0},
    };
    for (const Case& c : cases) {
        // The cases share one machine, so the trace is emptied for the size check to count this
        // case's command alone.
        machine->ClearTrace();
        Result result{};
        RunDataIn(c.position, c.task, c.blocks, &result, c.words);
        ASSERT_EQ(machine->Trace().size(), 1u) << c.what;
        const TraceEntry& e = Last();
        EXPECT_EQ(e.position, c.position) << c.what;
        EXPECT_EQ(e.command, c.task.command) << c.what;
        EXPECT_TRUE(e.ended) << c.what;
        EXPECT_GE(e.endNs, e.startNs) << c.what;
        EXPECT_EQ(e.status, c.status) << c.what;
        EXPECT_EQ(e.error, c.error) << c.what;
        EXPECT_EQ(e.sectors, c.sectors) << c.what;
    }
}

TEST_F(CommandTraceTest, AWriteCountsTheSectorsTheHostSent) {
    // 1024 bytes are two sectors of 512, matching the count of 2 in the task.
    RunDataOut(0, LbaTask(kCmdWriteSectors, 70, 2), std::vector<uint8_t>(1024, 0x5A));
    ASSERT_EQ(machine->Trace().size(), 1u);
    EXPECT_EQ(Last().sectors, 2u);
    EXPECT_EQ(Last().status, kReady);
}

TEST_F(CommandTraceTest, AResetIsAnEntryAndLeavesTheCommandItCutShortUnended) {
    // `Issue` does not wait for the end, so the long verify is still running when the reset bit is
    // set.
    Issue(0, LbaTask(kCmdReadVerify, 500000, 200));
    platform::OutByte(kPrimaryControl, kControlSrst);
    // Setting and then clearing the bit makes one reset, and the pair of writes adds one entry,
    // not two.
    platform::OutByte(kPrimaryControl, 0);
    WaitNotBusy(0);
    ASSERT_EQ(machine->Trace().size(), 2u);
    EXPECT_FALSE(machine->Trace()[0].ended);
    EXPECT_EQ(machine->Trace()[1].kind, TraceEntry::Kind::Reset);
    EXPECT_EQ(machine->Trace()[1].position, 0);
    RunNonData(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdFlushCache});
    EXPECT_TRUE(Last().ended) << "the next command is traced as usual";
}

TEST_F(CommandTraceTest, ACommandWrittenWhileBusyIsKeptWithoutAnEnd) {
    Issue(0, LbaTask(kCmdReadVerify, 500000, 200));
    // Written straight to the port, with no wait first, so that it meets a busy drive.
    Out(0, kRegCommand, kCmdFlushCache);
    WaitNotBusy(0);
    In(0, kRegStatus);
    ASSERT_EQ(machine->Trace().size(), 2u);
    EXPECT_TRUE(machine->Trace()[0].ended) << "the running command ends with its own result";
    EXPECT_EQ(machine->Trace()[0].command, kCmdReadVerify);
    EXPECT_FALSE(machine->Trace()[1].ended);
    // The overlapping write is also reported once as a breach of the register protocol.
    EXPECT_EQ(machine->ProtocolViolations().size(), 1u);
}

// The entry holds what the host wrote, not the drive's registers: a busy
// drive took none of it, and a finished command leaves its results there.
TEST_F(CommandTraceTest, AnEntryHoldsTheBlockAsTheHostWroteIt) {
    Issue(0, LbaTask(kCmdReadVerify, 500000, 200));
    // These two values reach the ports while the verify runs, so the drive ignores them, but they
    // remain the last the host wrote.
    Out(0, kRegSectorCount, 7);
    Out(0, kRegLbaLow, 0x55);
    Out(0, kRegCommand, kCmdFlushCache);
    WaitNotBusy(0);
    // No other register is written again before this command. Its entry must still show 7 and
    // 0x55, not what the finished verify left in the drive's registers.
    Out(0, kRegCommand, kCmdFlushCache);
    WaitNotBusy(0);
    ASSERT_EQ(machine->Trace().size(), 3u);
    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        const TraceEntry& e = machine->Trace()[i];
        EXPECT_EQ(e.command, kCmdFlushCache);
        EXPECT_EQ(e.sectorCount, 7);
        EXPECT_EQ(e.lbaLow, 0x55);
        // 500000 is 0x07A120. Keeping the upper bytes gives 0x07A100, and the low byte written
        // later makes it 0x07A155.
        EXPECT_EQ(e.Lba28(), (500000u & 0xFFFF00u) | 0x55u);
    }
    EXPECT_FALSE(machine->Trace()[1].ended) << "ignored by the busy drive";
    EXPECT_TRUE(machine->Trace()[2].ended);
}

TEST_F(CommandTraceTest, TheTraceKeepsTheNewestEntriesWithinItsCapacity) {
    const size_t issued = sim::CommandTrace::kCapacity + 10;
    for (size_t i = 0; i < issued; ++i) {
        // The sector count serves as a serial number, cut to a byte, so it repeats after 256
        // commands; the check on the newest entry cuts its expected value the same way.
        RunNonData(0, Task{0, static_cast<uint8_t>(i), 0, 0, 0, 0xA0, kCmdFlushCache});
    }
    const auto trace = machine->Trace();
    // An upper bound rather than an exact size, since old entries may be dropped several at a
    // time. The next check makes up for it: kept and dropped entries must add up to all that were
    // issued.
    EXPECT_LE(trace.size(), sim::CommandTrace::kCapacity);
    EXPECT_EQ(trace.size() + machine->TraceDropped(), issued);
    EXPECT_EQ(trace.back().sectorCount, static_cast<uint8_t>(issued - 1));
    EXPECT_TRUE(trace.back().ended);
    machine->ClearTrace();
    EXPECT_TRUE(machine->Trace().empty());
}

TEST_F(CommandTraceTest, ARaisedCapacityKeepsThatManyEntries) {
    machine->SetTraceCapacity(100);
    for (int i = 0; i < 150; ++i) RunNonData(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdFlushCache});
    EXPECT_LE(machine->Trace().size(), 100u);
    // If half of 100 entries go to make room, 50 stay and the new one makes 51, so the bound holds
    // even right after a drop.
    EXPECT_GT(machine->Trace().size(), 50u) << "no more than half dropped at once";
    EXPECT_EQ(machine->Trace().size() + machine->TraceDropped(), 150u);
}

// The observer sees a command after it is recorded and before the drive
// acts on it: the error register still holds what it held before.
TEST_F(CommandTraceTest, TheObserverSeesEachCommandBeforeTheDriveActs) {
    // Copied inside the callback, because the entry and the error register change once the drive
    // acts.
    struct Seen {
        uint8_t command;
        bool ended;
        bool lastInTrace;
        uint8_t errorThen;
    };
    std::vector<Seen> seen;
    machine->ObserveCommands([&](const TraceEntry& started) {
        // Comparing addresses works because `Trace()` refers to the stored entries: the observer
        // is handed the stored entry itself, not a copy.
        seen.push_back({started.command, started.ended, &machine->Trace().back() == &started,
                        machine->DriveAt(started.position)->ShadowRegister(kRegError)});
    });
    const uint8_t errorBefore = machine->DriveAt(3)->ShadowRegister(kRegError);
    // Without this difference the later check could not tell a call before the abort from one
    // after it.
    ASSERT_NE(errorBefore, kErrorAbrt);
    RunNonData(3, Task{0, 0, 0, 0, 0, 0xA0, 0x01});  // unknown: aborted
    Issue(0, LbaTask(kCmdReadVerify, 500000, 200));
    Out(0, kRegCommand, kCmdFlushCache);  // ignored: the drive is busy
    platform::OutByte(kPrimaryControl, kControlSrst);
    platform::OutByte(kPrimaryControl, 0);
    WaitNotBusy(0);

    ASSERT_EQ(seen.size(), 2u) << "neither the ignored command nor the reset";
    EXPECT_EQ(seen[0].command, 0x01);
    EXPECT_EQ(seen[0].errorThen, errorBefore) << "seen before the drive aborted it";
    EXPECT_EQ(machine->DriveAt(3)->ShadowRegister(kRegError), kErrorAbrt);
    EXPECT_EQ(seen[1].command, kCmdReadVerify);
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.ended);
        EXPECT_TRUE(s.lastInTrace);
    }

    // The observer holds a reference to the local `seen`, so it is removed before that goes out of
    // scope.
    machine->ObserveCommands(nullptr);
    RunNonData(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdFlushCache});
    EXPECT_EQ(seen.size(), 2u) << "an empty observer stops the calls";
}

// What a watcher sees does not depend on whether the trace stores entries;
// it gets the data words of the commands it asked for, read word by word
// or in a block, and of no other.
TEST_F(CommandTraceTest, AWatcherSeesTheSameWhetherOrNotTheTraceIsKept) {
    class Recorder : public sim::CommandObserver {
    public:
        void Addressed(int position) override {
            log.push_back("addressed " + std::to_string(position));
        }
        // The return value asks for the command's data words. READ SECTORS is declined, so its
        // words must not arrive.
        bool Started(const TraceEntry& started) override {
            log.push_back("started " + std::to_string(started.command));
            return started.command == kCmdIdentify || started.command == kCmdWriteSectors;
        }
        void DataWord(int, uint16_t word) override { words.push_back(word); }
        // `words` is never emptied between commands, so the logged number is a running total: 256
        // after the first IDENTIFY, still 256 after the read, then 512 and 768.
        void Ended(const TraceEntry& ended) override {
            log.push_back("ended " + std::to_string(ended.command) + " status " +
                          std::to_string(ended.status) + " sectors " +
                          std::to_string(ended.sectors) + " after " + std::to_string(words.size()) +
                          " words");
        }
        std::vector<std::string> log;
        std::vector<uint16_t> words;
    };
    const auto run = [this](bool keep) {
        // A fresh machine for each run gives both the same starting state, so their logs can be
        // compared line by line.
        Boot(MachineWith({Drive(0), Drive(3)}));
        machine->KeepTrace(keep);
        Recorder recorder;
        machine->WatchCommands(&recorder);
        Result result{};
        RunDataIn(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdIdentify}, 1, &result);
        RunDataIn(3, LbaTask(kCmdReadSectors, 50, 2), 2, &result);
        Issue(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdIdentify});
        WaitNotBusy(0);
        std::vector<uint32_t> block(128);
        // 128 double words are the same 512 bytes as the 256 words read one by one above.
        platform::InDwords(kPrimary, block.data(), 128);
        WaitNotBusy(0);
        RunDataOut(3, LbaTask(kCmdWriteSectors, 70, 1), std::vector<uint8_t>(512, 0x5A));
        // The machine was given the address of a local recorder, so it must let go before the
        // function returns.
        machine->WatchCommands(nullptr);
        EXPECT_EQ(machine->Trace().size(), keep ? 4u : 0u);
        // The bench tells an unanswered command by the trace not growing.
        if (!keep) machine->unansweredCommands.clear();
        return recorder;
    };
    const Recorder kept = run(true);
    const Recorder notKept = run(false);
    EXPECT_EQ(notKept.log, kept.log);
    EXPECT_EQ(notKept.words, kept.words);
    ASSERT_EQ(kept.words.size(), 3u * 256) << "two IDENTIFY answers and the written sector";
    EXPECT_EQ(kept.words.back(), 0x5A5A);
    // Compares the first IDENTIFY answer with the second. The size check above guarantees that
    // both ranges exist.
    EXPECT_TRUE(std::equal(kept.words.begin(), kept.words.begin() + 256, kept.words.begin() + 256))
        << "word by word or in a block, the same words";
    EXPECT_NE(std::find(kept.log.begin(), kept.log.end(),
                        "ended " + std::to_string(kCmdReadSectors) + " status " +
                            std::to_string(kReady) + " sectors 2 after 256 words"),
              kept.log.end())
        << "the read's words were not shown";
}

// No device takes a command written where no drive stands, so the trace
// has no entry for it; the bench notes it apart, and fails a test that
// leaves such a command unlooked-at.
TEST_F(CommandTraceTest, ACommandWhereNoDriveStandsIsNotedApart) {
    // Each position is selected before its command, since the two on a channel share ports and the
    // write would otherwise go to the neighbour.
    Select(1);
    Out(1, kRegCommand, kCmdIdentify);
    Select(2);
    Out(2, kRegCommand, kCmdReadSectors);
    Select(3);
    Out(3, kRegCommand, kCmdFlushCache);
    ASSERT_EQ(machine->Trace().size(), 1u);
    EXPECT_EQ(machine->Trace()[0].position, 3);
    // Noted in the order written, as position and opcode; the command for drive 3 is absent
    // because a drive took it.
    EXPECT_EQ(machine->unansweredCommands,
              (std::vector<std::pair<int, uint8_t>>{{1, kCmdIdentify}, {2, kCmdReadSectors}}));
    machine->unansweredCommands.clear();
}

}  // namespace
