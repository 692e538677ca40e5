/*
 * Maps a task file to the protocol, length and time limit of its transfer. The command register
 * picks the case; SMART and the vendor page read are split further by the features register.
 * Whatever matches no case ends in a refused shape, so a new command stays blocked until it gets a
 * case here.
 */
#include "passthrough/command_shapes.h"

#include "passthrough/ata_opcodes.h"

namespace passthrough {
namespace {

CommandShape NonData(uint32_t timeoutMs = kCommandTimeoutMs) {
    return {true, AtaProtocol::NonData, 0, timeoutMs};
}
CommandShape In(uint32_t sectors, uint32_t timeoutMs = kCommandTimeoutMs) {
    return {true, AtaProtocol::PioDataIn, sectors, timeoutMs};
}
CommandShape Out(uint32_t sectors) {
    return {true, AtaProtocol::PioDataOut, sectors, kCommandTimeoutMs};
}
// The default CommandShape has `permitted` false.
CommandShape Refused() { return {}; }

CommandShape SmartShape(uint8_t subcommand) {
    switch (subcommand) {
        case kSmartReadData:
        case kSmartReadThresholds: return In(1);
        case kSmartEnable:
        case kSmartDisable:
        case kSmartReturnStatus: return NonData();
    }
    return Refused();
}

// The selector alone fixes the length: 8 sectors, 4096 bytes, for an error list and 2 sectors,
// 1024 bytes, for the log area.
CommandShape VendorPagesShape(uint8_t page) {
    switch (page) {
        case kPageErrorList:
        case kPageErrorList31:
        case kPageErrorList32: return In(kErrorListSectors);
        case kPageLogArea: return In(kLogAreaSectors);
    }
    return Refused();
}

}  // namespace

CommandShape ShapeOf(const platform::TaskFile& taskFile) {
    switch (taskFile.command) {
        case kCmdReadSectors:
        case kCmdReadSectorsNoRetry:
            // Count() is used and not the raw register, where 0 stands for 256 sectors.
            return In(taskFile.Count());
        case kCmdWriteSectors:
        case kCmdWriteSectorsNoRetry:
            return Out(taskFile.Count());
        case kCmdReadVerify:
        case kCmdReadVerifyNoRetry:
        case kCmdSeek:
        case kCmdVendorGuard:
        case kCmdFlushCache:
        case kCmdSetFeatures: return NonData();
        case kCmdSmart: return SmartShape(taskFile.features);
        case kCmdVendorReadPages: return VendorPagesShape(taskFile.features);
        case kCmdVendorLogWrite: return Out(kLogAreaSectors);
        case kCmdReadBuffer:
        case kCmdVendorSense:
        case kCmdVendorCompactRead: return In(1);
        case kCmdWriteBuffer:
        case kCmdVendorCompactWrite: return Out(1);
        case kCmdIdentify: return In(1, kProbeTimeoutMs);
    }
    return Refused();
}

}  // namespace passthrough
