// The user sectors of one simulated drive.  Nothing capacity-sized is held:
// without a file, only written sectors live in memory; with a file, it is a
// sparse raw image (sector n at byte n x 512) created at first use when
// missing.  Sectors never written read as zeros.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace sim {

class DiskImage {
public:
    using Sector = std::array<uint8_t, 512>;

    // `path` empty: in memory.  A file that cannot be opened leaves the image
    // in memory and the reason in OpenError().
    DiskImage(const std::string& path, uint32_t sectors);
    ~DiskImage();
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    void Read(uint32_t lba, uint8_t* data) const;
    // False when the image file refused the write (the drive reports it);
    // the first refusal of the run is kept in WriteError().
    bool Write(uint32_t lba, const uint8_t* data);
    // Puts what was written on the disk; a refusal is kept in WriteError().
    void Flush();
    bool FileBacked() const { return fd_ >= 0; }
    const std::string& OpenError() const { return openError_; }
    // The file's name when this image created it, otherwise empty: a start
    // refused after the drives were built removes what it made.
    const std::string& MadeFile() const { return madeFile_; }
    // Why the file refused a write or its flush, naming it ("drive.img:
    // sector 5000 not written: No space left on device"); empty when it
    // took everything.  The drive only reports a failed command; this is
    // the host's reason for it.
    const std::string& WriteError() const { return writeError_; }
    size_t SectorsInMemory() const { return memory_.size(); }

private:
    void NoteRefusal(const std::string& what);

    std::string path_;
    int fd_ = -1;
    bool unflushed_ = false;  // written since the last flush
    std::string writeError_;
    std::string openError_;
    std::string madeFile_;
    std::unordered_map<uint32_t, Sector> memory_;
};

}  // namespace sim
