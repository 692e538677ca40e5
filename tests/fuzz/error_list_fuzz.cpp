// The drive's error-list pages: the guard command, the page by family, the
// count the drive reports against what eight sectors can hold, the entry
// layout by family, and the post-test check's search for fatal entries.
//
// Input: a byte of commands the drive refuses, a family byte (the drive's
// firmware and the program's), a selector byte (and the position), then the
// eight-sector page (its count at byte 2).
#include "drive_harness.h"
#include "fuzz_check.h"
#include "support/ata_wire.h"

namespace {

constexpr uint8_t kFailGuard = 0x01;
constexpr uint8_t kFailPages = 0x02;
constexpr uint8_t kSelectors[] = {0x31, 0x0F, 0x32, 0x00};
constexpr uint32_t kPageBytes = 8 * 512;
constexpr uint32_t kFirstEntry = 256;
constexpr uint32_t kNarrowStride = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::FuzzBytes in(bytes, size);
    const uint8_t fail = in.Byte();
    const FamilyCode family = fuzz::FamilyFrom(in.Byte());
    const uint8_t selectorByte = in.Byte();
    const uint8_t selector = kSelectors[selectorByte % sizeof kSelectors];
    const std::vector<uint8_t> page = in.Sectors(8);

    const int position = (selectorByte >> 4) & 3;
    const sim::CommandMatch guard{wire::kOpGuard, {}};
    const sim::CommandMatch pages{wire::kOpReadPages, {}};
    sim::MachineConfig config;
    config.drives = {fuzz::FuzzDrive(position, family)};
    std::vector<sim::FaultRule>& rules = config.drives[0].faultRules;
    if (fail & kFailGuard) rules.push_back(test::Refuses({guard}));
    if (fail & kFailPages) rules.push_back(test::Refuses({pages}));
    rules.push_back(test::Sends({pages}, page));

    fuzz::DriveHarness harness(config);
    CTalq& app = *harness.app;
    app.familyCode = family;

    const uint8_t result = app.ReadErrorList(position, family, selector, app.errorList);
    const uint8_t count = selector == 0x32 ? app.pageListCount : app.errorListCount;
    FUZZ_CHECK(count <= CDrvInfo::kErrorListEntries);
    FUZZ_CHECK(count <= (kPageBytes - kFirstEntry) / kNarrowStride);
    FUZZ_CHECK(count <= page[2]);
    if (result != CDrvInfo::kListOk) FUZZ_CHECK(count == 0);

    // A second read of the same drive, through the check that uses it.
    app.ErrorListHasFatalEntry(position, selector);
    return 0;
}
