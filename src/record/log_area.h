// Where a record is read from.  A reader holds the bytes of a drive's log
// area: the extended record area (1024 bytes) and the compact log sector
// (512 bytes), either part possibly missing.  Today they come from a file;
// a real drive fills the same structure from its vendor read commands (C2h
// with features A0h for the extended area, FCh at the location its sense
// data report for the compact sector), so a drive source only has to
// produce a LogAreaImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/result_record.h"

namespace record {

// The size of a simulated drive's log-area file: the extended area, then
// the compact sector.
constexpr size_t kLogAreaFileBytes = kExtendedRecordBytes + kCompactRecordBytes;

struct LogAreaImage {
    std::vector<uint8_t> extended;  // empty when not held
    std::vector<uint8_t> compact;
};

// The parts a file holds, by its size: a log-area file (1536 bytes) holds
// both, a record as dumped from a drive one (1024 bytes the extended, 512
// the compact form).  Any other size is refused.
bool LogAreaFromBytes(const std::vector<uint8_t>& bytes, LogAreaImage* image, std::string* error);
enum class FileRead { Read, Unreadable, WrongSize };
FileRead ReadLogAreaFile(const std::string& path, LogAreaImage* image, std::string* error);

enum class FormChoice { Any, Compact, Extended };

// The record in the log area: with Any, the extended form when its part
// carries the extended signature, else the compact form.
bool DecodeLogArea(const LogAreaImage& image, FormChoice choice, ResultRecord* out,
                   std::string* error);

}  // namespace record
