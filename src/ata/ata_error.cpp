// Failure recording: the kind, its text, and the registers at the moment of
// failure.
#include <cstring>

#include "ata/ata.h"
#include "ata/ata_registers.h"

using namespace ata;

namespace {

// The device's error register value as a whole, not bit by bit: a value with
// several bits set is "Unknown Error".
const char* DeviceErrorText(uint8_t errorRegister) {
    switch (errorRegister) {
    case kErrorAmnf:
        return "Addr Mark Not Found";
    case kErrorTk0nf:
        return "Track 0 Not Found";
    case kErrorAbrt:
        return "Aborted Command";
    case kErrorIdnf:
        return "ID Not Found";
    case kErrorUnc:
        return "Uncorrectable Error";
    case kErrorIcrc:
        return "CRC Error Occured";
    default:
        return "Unknown Error";
    }
}

const char* KindText(uint8_t kind, uint8_t errorRegister) {
    switch (kind) {
    case CAta::KindDrqAssertTimeout:
        return "DRQ Assert Timeout";
    case CAta::KindBsyClearTimeout:
        return "BSY Clear Timeout";
    case CAta::KindDeviceNotReady:
        return "Device Not Ready";
    case CAta::KindDataUnderrun:
        return "Data Underrun";
    case CAta::KindDataOverrun:
        return "Data Overrun";
    case CAta::KindDeviceError:
        return DeviceErrorText(errorRegister);
    case CAta::KindDmaDataOverrun:
        return "DMA Data Overrun";
    case CAta::KindRecoveredError:
        return "Recovered Error";
    default:
        return "";
    }
}

}  // namespace

void CAta::SetError(uint8_t channel, uint8_t kind) {
    ReadResultRegisters(channel);
    errorKind = kind;
    std::memset(errorText, 0, sizeof errorText);
    const char* text = KindText(kind, errorRegister);
    size_t length = std::strlen(text);
    if (length > sizeof errorText - 1) {
        length = sizeof errorText - 1;
    }
    std::memcpy(errorText, text, length);
}

bool CAta::Fail(uint8_t channel, uint8_t kind) {
    SetError(channel, kind);
    return false;
}
