/*
 * Sorts the bytes of a log-area or single-record file into its two forms and hands one of them to
 * the record decoder. ReadLogAreaFile reads the file and lets LogAreaFromBytes fill a LogAreaImage
 * by size alone; DecodeLogArea then chooses a part and passes it through DecodePart to
 * DecodeRecord. In the image an empty vector means a part that is not held, and an all-zero one a
 * part never written. Failures come back in the return value with a reason in *error, and no state
 * is kept between calls.
 */
#include "record/log_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace record {
namespace {

// Also true for an empty vector, so callers test empty() first to tell a missing part from a blank
// one.
bool AllZero(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// The size test comes first so that memcmp does not read past a short or empty vector.
bool StartsWith(const std::vector<uint8_t>& bytes, const char* text) {
    const size_t length = std::strlen(text);
    return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

bool DecodePart(const std::vector<uint8_t>& part, RecordForm form, ResultRecord* out,
                std::string* error) {
    const char* name = form == RecordForm::Extended ? "extended" : "compact";
    if (part.empty()) {
        *error = std::string("holds no ") + name + " record area";
        return false;
    }
    if (AllZero(part)) {
        *error = std::string("the ") + name + " record area is empty (never written)";
        return false;
    }
    return DecodeRecord(part.data(), part.size(), form, out, error);
}

}  // namespace

bool LogAreaFromBytes(const std::vector<uint8_t>& bytes, LogAreaImage* image, std::string* error) {
    *image = LogAreaImage{};
    switch (bytes.size()) {
        case kLogAreaFileBytes:
            // Of 1536 bytes, 0 to 1023 are the extended area and 1024 to 1535 the compact sector.
            image->extended.assign(bytes.begin(), bytes.begin() + kExtendedRecordBytes);
            image->compact.assign(bytes.begin() + kExtendedRecordBytes, bytes.end());
            return true;
        // The size alone decides here. Whether the bytes carry the signature of that form is left
        // to DecodeRecord.
        case kExtendedRecordBytes: image->extended = bytes; return true;
        case kCompactRecordBytes: image->compact = bytes; return true;
        default: break;
    }
    *error = "not a log area or a record: " + std::to_string(bytes.size()) +
             " bytes (a log-area file has 1536, a record 512 or 1024)";
    return false;
}

FileRead ReadLogAreaFile(const std::string& path, LogAreaImage* image, std::string* error) {
    // Opened without waiting (a FIFO would wait for a writer) and read
    // only when it is a regular file, so the reader never blocks.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = fd < 0 ? std::strerror(errno) : "is not a regular file";
        if (fd >= 0) ::close(fd);
        return FileRead::Unreadable;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    // fdopen takes over the descriptor only when it succeeds, so it is closed by hand here, after
    // the message is made, because close may change errno.
    if (file == nullptr) {
        *error = std::strerror(errno);
        ::close(fd);
        return FileRead::Unreadable;
    }
    // One byte more than the largest accepted size tells a longer file.
    std::vector<uint8_t> bytes(kLogAreaFileBytes + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // Asked before fclose, which ends the stream. A short count alone does not tell the end of the
    // file from a read error.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot be read";
        return FileRead::Unreadable;
    }
    // The size now is what the file gave, which LogAreaFromBytes goes by: a 512-byte file leaves
    // 512 of the 1537 bytes.
    bytes.resize(got);
    if (LogAreaFromBytes(bytes, image, error)) return FileRead::Read;
    return FileRead::WrongSize;
}

bool DecodeLogArea(const LogAreaImage& image, FormChoice choice, ResultRecord* out,
                   std::string* error) {
    // A form asked for by name is decoded or refused; there is no falling back to the other part.
    switch (choice) {
        case FormChoice::Extended: return DecodePart(image.extended, RecordForm::Extended, out, error);
        case FormChoice::Compact: return DecodePart(image.compact, RecordForm::Compact, out, error);
        case FormChoice::Any: break;
    }
    const bool compactWritten = !image.compact.empty() && !AllZero(image.compact);
    const bool extendedWritten = !image.extended.empty() && !AllZero(image.extended);
    // The extended signature wins even when a compact record is there too. Extended bytes without
    // it are tried only when no compact part was written, so that the decoder can say what is
    // wrong with them. With both parts written and no "QL", the compact one is decoded.
    if (StartsWith(image.extended, "QL") || (extendedWritten && !compactWritten)) {
        return DecodePart(image.extended, RecordForm::Extended, out, error);
    }
    if (compactWritten) return DecodePart(image.compact, RecordForm::Compact, out, error);
    *error = "holds no record (the log area was never written)";
    return false;
}

}  // namespace record
