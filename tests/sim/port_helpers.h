// Raw port access to the simulated channels, as a host driver would do it,
// for the drive model's conformance tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "sim/drive/ata_registers.h"
#include "sim/pc/machine_config.h"
#include "support/drive_builder.h"

namespace simtest {

using namespace sim::ata;

constexpr uint16_t kPrimary = 0x1F0;
constexpr uint16_t kSecondary = 0x170;
constexpr uint16_t kPrimaryControl = 0x3F6;
constexpr uint16_t kSecondaryControl = 0x376;

inline uint16_t Base(int position) { return position < 2 ? kPrimary : kSecondary; }
inline uint16_t Control(int position) { return position < 2 ? kPrimaryControl : kSecondaryControl; }
inline uint8_t DeviceBit(int position) { return (position % 2) ? kDeviceSlave : 0; }

inline uint8_t In(int position, uint8_t offset) {
    return platform::InByte(static_cast<uint16_t>(Base(position) + offset));
}
inline void Out(int position, uint8_t offset, uint8_t value) {
    platform::OutByte(static_cast<uint16_t>(Base(position) + offset), value);
}
inline uint8_t AltStatus(int position) { return platform::InByte(Control(position)); }

inline void Select(int position, uint8_t device = 0xA0) {
    Out(position, kRegDevice, static_cast<uint8_t>(device | DeviceBit(position)));
}

// Polls Alternate Status until BSY clears; false after `maxPolls`.
inline bool WaitNotBusy(int position, int maxPolls = 200000) {
    for (int i = 0; i < maxPolls; ++i) {
        if ((AltStatus(position) & kStatusBsy) == 0) return true;
    }
    return false;
}

struct Task {
    uint8_t features = 0;
    uint8_t sectorCount = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0xA0;
    uint8_t command = 0;
};

// The vendor guard command with the key bytes the drives expect, which
// opens their log and error-list commands.
constexpr Task kGuard{0x5A, 0xA5, 0xC3, 0x3C, 0x96, 0xA0, kCmdVendorGuard};

inline Task LbaTask(uint8_t command, uint32_t lba, uint8_t count) {
    return Task{0,
                count,
                static_cast<uint8_t>(lba),
                static_cast<uint8_t>(lba >> 8),
                static_cast<uint8_t>(lba >> 16),
                static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)),
                command};
}

// Writes the task file in the usual order; the command register last.
inline void Issue(int position, const Task& task) {
    Select(position, task.device);
    Out(position, kRegFeatures, task.features);
    Out(position, kRegSectorCount, task.sectorCount);
    Out(position, kRegLbaLow, task.lbaLow);
    Out(position, kRegLbaMid, task.lbaMid);
    Out(position, kRegLbaHigh, task.lbaHigh);
    Out(position, kRegDevice, static_cast<uint8_t>(task.device | DeviceBit(position)));
    Out(position, kRegCommand, task.command);
}

// One DRQ block of `words` words.
inline std::vector<uint8_t> ReadBlock(int position, int words = 256) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < words; ++i) {
        const uint16_t word = platform::InWord(Base(position));
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

inline void WriteBlock(int position, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        platform::OutWord(Base(position), static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
}

// The registers after a command, read in the order a host reads them.
struct Result {
    uint8_t status;
    uint8_t error;
    uint8_t sectorCount;
    uint8_t lbaLow;
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
};

inline Result ReadResult(int position) {
    Result result{};
    result.error = In(position, kRegError);
    result.sectorCount = In(position, kRegSectorCount);
    result.lbaLow = In(position, kRegLbaLow);
    result.lbaMid = In(position, kRegLbaMid);
    result.lbaHigh = In(position, kRegLbaHigh);
    result.device = In(position, kRegDevice);
    result.status = In(position, kRegStatus);
    return result;
}

// A non-data command run to its end.
inline Result RunNonData(int position, const Task& task) {
    Issue(position, task);
    WaitNotBusy(position);
    return ReadResult(position);
}

// A data-in command of `blocks` blocks; stops early when DRQ is not set.
inline std::vector<uint8_t> RunDataIn(int position, const Task& task, int blocks, Result* result,
                                      int words = 256) {
    Issue(position, task);
    std::vector<uint8_t> data;
    for (int block = 0; block < blocks; ++block) {
        WaitNotBusy(position);
        if ((AltStatus(position) & kStatusDrq) == 0) break;
        std::vector<uint8_t> bytes = ReadBlock(position, words);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    WaitNotBusy(position);
    *result = ReadResult(position);
    return data;
}

inline Result RunDataOut(int position, const Task& task, const std::vector<uint8_t>& data,
                         int words = 256) {
    Issue(position, task);
    const size_t blockBytes = static_cast<size_t>(words) * 2;
    for (size_t offset = 0; offset < data.size(); offset += blockBytes) {
        WaitNotBusy(position);
        if ((AltStatus(position) & kStatusDrq) == 0) break;
        WriteBlock(position, std::vector<uint8_t>(data.begin() + offset,
                                                  data.begin() + offset + blockBytes));
    }
    WaitNotBusy(position);
    return ReadResult(position);
}

// The bench's drive under a model of family 3150.
inline sim::DriveConfig Drive(int position, uint32_t sectors = 1000000) {
    sim::DriveConfig drive = test::DriveOfModel("ZORVALE KRS6857EG", position);
    drive.sectors = sectors;
    return drive;
}

using test::MachineWith;

// An IDENTIFY string field: high byte first in each word.
inline std::string IdentifyString(const std::vector<uint8_t>& data, int word, int words) {
    std::string text;
    for (int i = 0; i < words * 2; ++i) text += static_cast<char>(data[2 * word + (i ^ 1)]);
    return text;
}

inline uint16_t Word(const std::vector<uint8_t>& data, int word) {
    return static_cast<uint16_t>(data[2 * word] | (data[2 * word + 1] << 8));
}

}  // namespace simtest
