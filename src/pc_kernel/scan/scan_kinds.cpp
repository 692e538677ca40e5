/*
 * Runs a READ VERIFY over the whole drive in four ways, so the cost of each software layer can be
 * compared. Run picks the scan by name. The three loops here walk the LBAs in steps from CountAt
 * and go on after a failed command, so the result is a count of failures over the full drive.
 * IdentifyDrive has to succeed first, because it prepares the one static application object whose
 * totalSectors bounds every loop.
 */
#include "pc_kernel/scan/scan_kinds.h"

#include <cstring>

#include "app/talq.h"
#include "ata/ata_registers.h"
#include "drive/shared_types.h"
#include "pc_kernel/scan/primary_channel.h"
#include "platform/platform.h"
#include "platform/task_file.h"

namespace scan {
namespace {

constexpr const char* kKinds[] = {"bare", "floor", "layer", "engine"};

CTalq app;
DriveRecord records[kDrivePositions];

// The sector count of the command at `lba`: 256, or what is left.
uint32_t CountAt(uint32_t lba, uint32_t sectors) {
    // `lba` must not exceed `sectors`, or the unsigned subtraction wraps. For 1000 sectors the
    // counts are 256, 256, 256 and 232.
    const uint32_t left = sectors - lba;
    return left < kSectorsPerCommand ? left : kSectorsPerCommand;
}

// The commands of a whole-drive scan; the number that failed.
uint32_t BareScan(uint32_t sectors) {
    uint32_t failed = 0;
    for (uint32_t lba = 0; lba < sectors;) {
        const uint32_t count = CountAt(lba, sectors);
        // A count of 256 becomes 0 in the byte, which ATA reads as 256 sectors.
        SendCommand(ata::kCmdReadVerify, lba, static_cast<uint8_t>(count));
        WaitNotBusy();
        // Reading this register, unlike the alternate status, also clears the drive's pending
        // interrupt.
        if (platform::InByte(ata::CommandPort(0, ata::kRegStatusCommand)) & ata::kStatusErr) {
            ++failed;
        }
        lba += count;
    }
    return failed;
}

// The same commands with the command layer's port accesses alone.
uint32_t ProtocolScan(uint32_t sectors) {
    uint32_t failed = 0;
    for (uint32_t lba = 0; lba < sectors;) {
        const uint32_t count = CountAt(lba, sectors);
        if (!ProtocolCommand(ata::kCmdReadVerify, lba, static_cast<uint8_t>(count))) ++failed;
        lba += count;
    }
    return failed;
}

// The same commands through the command layer alone, without the scan
// around it: what the register protocol costs apart from the scan's polling
// and progress.
uint32_t IssueScan(CTalq* talq, uint32_t sectors) {
    uint32_t failed = 0;
    for (uint32_t lba = 0; lba < sectors;) {
        const uint32_t count = CountAt(lba, sectors);
        platform::TaskFile block;
        block.device = ata::kDeviceLbaBase;
        block.SetLba28(lba);
        talq->LoadTaskFile(0, static_cast<uint8_t>(count), block.lbaLow, block.lbaMid,
                           block.lbaHigh, block.device, ata::kCmdReadVerify);
        if (!talq->IssueCommand(0, CAta::NonData)) ++failed;
        lba += count;
    }
    return failed;
}

}  // namespace

bool IsKind(const char* kind) {
    for (const char* known : kKinds) {
        if (std::strcmp(kind, known) == 0) return true;
    }
    return false;
}

// Rounds up so that a short last command is counted: 1000 sectors give 1255 / 256 = 4. The sum has
// to fit in 32 bits.
uint32_t CommandsOf(uint32_t sectors) {
    return (sectors + kSectorsPerCommand - 1) / kSectorsPerCommand;
}

// The name is not checked here: whatever matches none of the first three runs the engine's scan,
// so it should have passed IsKind.
uint32_t Run(const char* kind, CTalq* talq) {
    if (std::strcmp(kind, "bare") == 0) return BareScan(talq->totalSectors);
    if (std::strcmp(kind, "floor") == 0) return ProtocolScan(talq->totalSectors);
    if (std::strcmp(kind, "layer") == 0) return IssueScan(talq, talq->totalSectors);
    return talq->ScanAllArea(0) ? 0 : 1;
}

// The result points to the static object, so the caller must not delete it, and a later call works
// on the same one.
CTalq* IdentifyDrive(const char* prefix) {
    if (!app.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes)) {
        platform::DosPrint("%s no memory\n", prefix);
        return nullptr;
    }
    app.records = records;
    if (!app.IdentifyAndParse(0)) {
        platform::DosPrint("%s no drive\n", prefix);
        return nullptr;
    }
    platform::DosPrint("%s sectors %u\n", prefix, static_cast<unsigned>(app.totalSectors));
    return &app;
}

void PrintRound(const char* kind, int round, uint32_t commands, uint32_t failed) {
    platform::DosPrint("bench %s round %d: %u commands, %u failed\n", kind, round,
                       static_cast<unsigned>(commands), static_cast<unsigned>(failed));
}

}  // namespace scan
