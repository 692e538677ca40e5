// The application object's composition, the drive records' block and the
// drive record's byte layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "app/talq.h"
#include "platform/platform.h"
#include "support/sim_fixture.h"

namespace {

static_assert(std::is_base_of_v<CAta, CTalq>);
static_assert(std::is_base_of_v<CDispCtl, CTalq>);
static_assert(std::is_base_of_v<CIdent, CTalq>);
static_assert(std::is_base_of_v<CSmart, CTalq>);
static_assert(std::is_base_of_v<CDrvInfo, CTalq>);
// No virtual member functions anywhere in the hierarchy; only the base is virtual.
static_assert(!std::is_polymorphic_v<CTalq>);

TEST(ApplicationObject, OneAtaSharedByEveryDriveService) {
    auto app = std::make_unique<CTalq>();
    CAta* viaIdent = static_cast<CIdent*>(app.get());
    CAta* viaSmart = static_cast<CSmart*>(app.get());
    CAta* viaDrvInfo = static_cast<CDrvInfo*>(app.get());
    CAta* direct = app.get();
    EXPECT_EQ(viaIdent, direct);
    EXPECT_EQ(viaSmart, direct);
    EXPECT_EQ(viaDrvInfo, direct);
}

// DOS hands memory out as it was left: the four records start from zero only
// because the program clears the block it is given.
class DriveRecordBlock : public test::SimFixture {};

TEST_F(DriveRecordBlock, StartsZeroedOverStaleMemory) {
    Boot();
    constexpr size_t kBytes = kDrivePositions * sizeof(DriveRecord);
    auto* stale = static_cast<uint8_t*>(platform::DosAllocate(kBytes));
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(std::count(stale, stale + kBytes, 0), 0) << "the machine hands out stale bytes";
    platform::DosRelease(stale);

    auto app = std::make_unique<CTalq>();
    ASSERT_TRUE(app->AllocateDriveRecords());
    const auto* bytes = reinterpret_cast<const uint8_t*>(app->records);
    EXPECT_EQ(std::count(bytes, bytes + kBytes, 0), static_cast<long>(kBytes));
}

// The result record on the drive copies a DriveRecord byte for byte, so a
// field that moves breaks every record ever written.
TEST(DriveRecordLayout, FieldsSitAtTheirByteOffsets) {
    struct Field {
        const char* name;
        size_t offset;
        size_t expectedOffset;
        size_t size;
        size_t expectedSize;
    };
    DriveRecord r{};
    const Field fields[] = {
        {"cmdLog", offsetof(DriveRecord, cmdLog), 0, sizeof r.cmdLog, 153},
        {"regLog", offsetof(DriveRecord, regLog), 153, sizeof r.regLog, 153},
        {"quickStart", offsetof(DriveRecord, quickStart), 306, sizeof r.quickStart, 3},
        {"quickEnd", offsetof(DriveRecord, quickEnd), 309, sizeof r.quickEnd, 3},
        {"quickElapsed", offsetof(DriveRecord, quickElapsed), 312, sizeof r.quickElapsed, 3},
        {"compStart", offsetof(DriveRecord, compStart), 315, sizeof r.compStart, 3},
        {"compEnd", offsetof(DriveRecord, compEnd), 318, sizeof r.compEnd, 3},
        {"compElapsed", offsetof(DriveRecord, compElapsed), 321, sizeof r.compElapsed, 3},
        {"totalElapsed", offsetof(DriveRecord, totalElapsed), 324, sizeof r.totalElapsed, 3},
        {"result", offsetof(DriveRecord, result), 327, sizeof r.result, 1},
        {"driveClass", offsetof(DriveRecord, driveClass), 328, sizeof r.driveClass, 1},
        {"tested", offsetof(DriveRecord, tested), 329, sizeof r.tested, 1},
        {"model", offsetof(DriveRecord, model), 330, sizeof r.model, 41},
        {"serial", offsetof(DriveRecord, serial), 371, sizeof r.serial, 21},
        {"firmware", offsetof(DriveRecord, firmware), 392, sizeof r.firmware, 9},
        {"driveMap", offsetof(DriveRecord, driveMap), 401, sizeof r.driveMap, 2},
        {"errorCode", offsetof(DriveRecord, errorCode), 403, sizeof r.errorCode, 2},
        {"codeModelChar", offsetof(DriveRecord, codeModelChar), 405, sizeof r.codeModelChar, 1},
        {"codeSerialDigit", offsetof(DriveRecord, codeSerialDigit), 406, sizeof r.codeSerialDigit, 1},
        {"badBlockCount", offsetof(DriveRecord, badBlockCount), 407, sizeof r.badBlockCount, 1},
        {"logCount", offsetof(DriveRecord, logCount), 408, sizeof r.logCount, 1},
        {"currentStep", offsetof(DriveRecord, currentStep), 409, sizeof r.currentStep, 1},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.offset, f.expectedOffset);
        EXPECT_EQ(f.size, f.expectedSize);
    }
    EXPECT_EQ(sizeof(DriveRecord), 410u);
    // Four records are allocated as one block with no gaps between them.
    EXPECT_EQ(sizeof(DriveRecord[kDrivePositions]), 4 * 410u);
}

}  // namespace
