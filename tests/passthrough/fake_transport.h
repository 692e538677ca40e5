// A stand-in for SG_IO: records every request and answers with what the
// test scripted, and helpers that build the kernel's sense data.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "passthrough/ata_pass_through.h"
#include "passthrough/scsi_transport.h"

namespace passthrough::testing {

struct RecordedRequest {
    std::vector<uint8_t> cdb;
    DataDirection direction;
    std::vector<uint8_t> data;  // what went to the device (data-out)
    uint32_t dataLength;
    uint32_t timeoutMs;
};

class FakeTransport : public ScsiTransport {
public:
    // Answers the next request; `fill` writes the data a data-in returns.
    struct Answer {
        ScsiResult result;
        std::vector<uint8_t> dataIn;
    };

    void Queue(Answer answer) { answers_.push_back(std::move(answer)); }
    const std::vector<RecordedRequest>& Requests() const { return requests_; }

    ScsiResult Execute(const ScsiRequest& request) override {
        RecordedRequest recorded{std::vector<uint8_t>(request.cdb, request.cdb + request.cdbLength),
                                 request.direction, {}, request.dataLength, request.timeoutMs};
        if (request.direction == DataDirection::ToDevice) {
            recorded.data.assign(request.data, request.data + request.dataLength);
        }
        requests_.push_back(recorded);
        if (answers_.empty()) return ScsiResult{};  // GOOD, no sense
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        if (request.direction == DataDirection::FromDevice && !answer.dataIn.empty()) {
            std::memcpy(request.data, answer.dataIn.data(),
                        std::min<size_t>(answer.dataIn.size(), request.dataLength));
        }
        return answer.result;
    }

private:
    std::deque<Answer> answers_;
    std::vector<RecordedRequest> requests_;
};

inline ScsiResult Good(uint64_t elapsedNs = 1000000) {
    ScsiResult result;
    result.elapsedNs = elapsedNs;
    return result;
}

inline ScsiResult WithSense(const std::vector<uint8_t>& sense, uint64_t elapsedNs = 1000000) {
    ScsiResult result;
    result.scsiStatus = kScsiStatusCheckCondition;
    result.driverStatus = 0x08;
    std::memcpy(result.sense, sense.data(), sense.size());
    result.senseLength = static_cast<uint8_t>(sense.size());
    result.elapsedNs = elapsedNs;
    return result;
}

// Descriptor sense with the ATA Status Return descriptor.
inline std::vector<uint8_t> DescriptorSense(uint8_t key, uint8_t asc, uint8_t ascq,
                                            const platform::ResultRegisters& r) {
    return {0x72, key, asc, ascq, 0, 0, 0, 14,
            0x09, 0x0C, 0x00, r.error, 0, r.sectorCount, 0, r.lbaLow, 0, r.lbaMid, 0, r.lbaHigh,
            r.device, r.status};
}

// Fixed sense in the SCSI/ATA Translation's layout (ASC/ASCQ 00h/1Dh).
inline std::vector<uint8_t> FixedSatSense(uint8_t key, const platform::ResultRegisters& r) {
    return {0x70, 0, key, r.error, r.status, r.device, r.sectorCount, 10,
            0, r.lbaLow, r.lbaMid, r.lbaHigh, 0x00, 0x1D, 0, 0, 0, 0};
}

// Fixed sense without registers, with INFORMATION when `lba` is given.
inline std::vector<uint8_t> FixedPlainSense(uint8_t key, uint8_t asc, int64_t lba = -1) {
    std::vector<uint8_t> sense = {0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, 0, 0, 0, 0, 0};
    if (lba >= 0) {
        sense[0] |= 0x80;
        sense[3] = static_cast<uint8_t>(lba >> 24);
        sense[4] = static_cast<uint8_t>(lba >> 16);
        sense[5] = static_cast<uint8_t>(lba >> 8);
        sense[6] = static_cast<uint8_t>(lba);
    }
    return sense;
}

}  // namespace passthrough::testing
