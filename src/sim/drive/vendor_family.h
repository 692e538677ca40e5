// The firmware personalities of the simulated ZORVALE drives: what a drive
// of each family code does with its vendor commands (where its sense data
// lie, which error-list page it serves and how the entries are laid out,
// which log-area form it keeps and where its compact log sector is).
#pragma once

#include <cstdint>
#include <string>

namespace sim {

enum class LogForm : uint8_t { Compact, Extended };

// Where the sense sector reports the compact log sector: the LBA high byte
// and the LBA mid byte minus 3, or a location fixed in the firmware.
enum class LocationReport : uint8_t { Bytes18And19, Bytes19And20, Fixed };

struct FamilyPersonality {
    uint16_t code = 0;
    uint8_t senseKeyByte = 2;
    uint8_t senseAscByte = 13;  // the qualifier follows it
    uint8_t errorListPage = 0x31;
    uint16_t entryStride = 128;
    uint8_t entryKeyByte = 2;   // then the ASC and the qualifier at these:
    uint8_t entryAscByte = 13;
    uint8_t entryAscqByte = 14;
    LogForm logForm = LogForm::Compact;
    LocationReport locationReport = LocationReport::Bytes18And19;
    uint8_t locationHigh = 0x02;  // LBA high / mid of the compact log sector
    uint8_t locationMid = 0x13;
};

// The family code the drive's firmware carries for a model string: 0 when
// the model is not a ZORVALE model the firmware knows.
uint16_t FamilyOfModel(const std::string& model);

// The personality of a family code; `model` tells the W variants apart.
FamilyPersonality PersonalityOf(uint16_t family, const std::string& model);

}  // namespace sim
