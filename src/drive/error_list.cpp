// The drive's internal error lists, read through vendor pages.
#include "drive/shared_types.h"
#include "drive/drv_info.h"

namespace {

// Entries of a list page start here; the count is byte 2 of the page.
constexpr uint32_t kFirstEntryOffset = 256;
constexpr uint32_t kCountOffset = 2;
constexpr uint32_t kWideStride = 256;
constexpr uint32_t kNarrowStride = 128;
constexpr uint32_t kListBytesRead = ata::kErrorPageSectors * ata::kSectorBytes;

bool IsErrorListPage(uint8_t page) {
    return page == ata::kPageErrorListOld || page == ata::kPageErrorList ||
           page == ata::kPageList;
}

struct EntryLayout {
    uint32_t stride;
    uint32_t senseKey, asc, ascq;  // bytes of the triple within an entry
};

EntryLayout LayoutOf(FamilyCode family) {
    EntryLayout layout{kNarrowStride, 2, 13, 14};
    if (InFamilies(family, family::kEntryStride256)) layout.stride = kWideStride;
    if (InFamilies(family, family::kEntryTripleAt4)) {
        layout.senseKey = 4;
        layout.asc = 5;
        layout.ascq = 6;
    }
    return layout;
}

}  // namespace

uint8_t CDrvInfo::ReadErrorListPages(int position, uint8_t page) {
    timeoutSeconds = kDefaultTimeoutSeconds;
    uint8_t sectorCount = 0x00;
    if (IsErrorListPage(page)) {
        explicitCount = ata::kErrorPageSectors;
        sectorCount = ata::kErrorPageSectorCount;
    }
    LoadTaskFile(page, sectorCount, 0x00, 0x00, 0x00, DeviceNoAddress(position),
                 ata::kCmdReadVendorPages);
    explicitCountMode = true;
    const bool ok = IssueCommand(ChannelOf(position), DataIn);
    explicitCountMode = false;
    timeoutSeconds = kDefaultTimeoutSeconds;
    if (ok) return kListOk;
    if (page == ata::kPageErrorListOld || page == ata::kPageErrorList) return kListReadFailed;
    if (page == ata::kPageList) return kListPageReadFailed;
    return kListOk;
}

uint8_t CDrvInfo::ReadErrorList(int position, FamilyCode family, uint8_t selector,
                                ErrorListEntry* list) {
    if (!UnlockVendorCommands(position)) return kListGuardFailed;
    uint8_t* countField = nullptr;
    uint8_t page = 0;
    if (selector == ata::kPageErrorList || selector == ata::kPageErrorListOld) {
        page = InFamilies(family, family::kErrorListOnOldPage) ? ata::kPageErrorListOld
                                                               : ata::kPageErrorList;
        countField = &errorListCount;
    } else if (selector == ata::kPageList) {
        page = ata::kPageList;
        countField = &pageListCount;
    } else {
        return kListOk;  // no list: nothing to unpack
    }
    const uint8_t result = ReadErrorListPages(position, page);
    if (result != kListOk) return result;
    *countField = UnpackErrorList(family, readBuffer[kCountOffset], list);
    return kListOk;
}

// The drive reports the count in one byte (up to 255), but eight sectors hold
// only 15 entries of 256 bytes or 30 of 128, and the list has 31 places: only
// the entries within both limits are unpacked, and their number is returned,
// so a reader of the list never goes past what was read.
uint8_t CDrvInfo::UnpackErrorList(FamilyCode family, uint8_t reported, ErrorListEntry* list) {
    const EntryLayout layout = LayoutOf(family);
    uint32_t count = reported;
    const uint32_t entriesRead = (kListBytesRead - kFirstEntryOffset) / layout.stride;
    if (count > entriesRead) count = entriesRead;
    if (count > static_cast<uint32_t>(kErrorListEntries)) count = kErrorListEntries;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = readBuffer + kFirstEntryOffset + i * layout.stride;
        list[i][0] = entry[layout.senseKey];
        list[i][1] = entry[layout.asc];
        list[i][2] = entry[layout.ascq];
    }
    return static_cast<uint8_t>(count);
}
