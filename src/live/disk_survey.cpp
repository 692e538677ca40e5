/*
 * Builds a sorted list of disks from the files below sysRoot. SurveyDisks walks the block
 * directory, drops names that are not disks, and resolves each remaining entry to its device path,
 * from which the transport and the final order are worked out. Model and serial come from the
 * fuller source when it has text, else from the plain sysfs attributes. An attribute with no
 * usable content leaves an empty string or 0 and the disk stays in the list, so callers must
 * expect such values.
 */
#include "live/disk_survey.h"

#include "live/text_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace live {
namespace {

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// sysfs ends its values with a newline, hence the trim before the digit check. Empty or
// non-numeric text gives 0.
uint64_t ReadNumber(const fs::path& path) {
    std::string text = Trimmed(ReadFile(path));
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) return 0;
    return std::stoull(text);
}

// The unit serial number page (80h) the kernel read when it attached the
// disk: a four-byte header, then the serial in ASCII.
std::string SerialFromPage80(const std::string& page) {
    // A page with nothing after its header has no serial, and SurveyDisks then tries the "serial"
    // file.
    if (page.size() <= 4) return "";
    std::string serial;
    for (char c : page.substr(4)) {
        if (c >= 0x21 && c <= 0x7e) serial += c;
        else if (c == ' ' && !serial.empty()) serial += c;
    }
    return Trimmed(serial);
}

// The pattern must match a whole path component: "ata[0-9]+" finds "ata2" in "pci0/ata2/host1" but
// does not match "ata_port".
bool HasComponent(const std::string& path, const std::regex& pattern) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (std::regex_match(path.substr(start, end - start), pattern)) return true;
        start = end + 1;
    }
    return false;
}

Transport TransportOf(const std::string& name, const std::string& devicePath) {
    static const std::regex ataPort("ata[0-9]+");
    static const std::regex usbBus("usb[0-9]+");
    if (name.rfind("sr", 0) == 0) return Transport::Cd;
    if (name.rfind("fd", 0) == 0) return Transport::Floppy;
    if (name.rfind("nvme", 0) == 0) return Transport::Nvme;
    if (name.rfind("vd", 0) == 0) return Transport::Virtio;
    if (name.rfind("mmcblk", 0) == 0) return Transport::MemoryCard;
    // The names above settle the transport by themselves. An "sd" name is shared by USB, ATA and
    // other SCSI hosts, so the device path has to tell them apart.
    if (name.rfind("sd", 0) != 0) return Transport::Other;
    if (HasComponent(devicePath, usbBus)) return Transport::Usb;
    if (HasComponent(devicePath, ataPort)) return Transport::Ata;
    return Transport::Scsi;
}

bool IsNotADisk(const std::string& name) {
    for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "nbd"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// An ATA string of IDENTIFY data: two characters a word, the second first.
std::string AtaString(const std::string& identify, size_t word, size_t words) {
    // The bytes of each word are swapped back: stored as "DW C", the text becomes "WD" and then "C
    // ". The loop also stops at the end of a short page.
    std::string text;
    for (size_t i = word * 2; i < (word + words) * 2 && i + 1 < identify.size(); i += 2) {
        text += identify[i + 1];
        text += identify[i];
    }
    // Padding that is not printable turns into blanks, which the trim then removes from the ends.
    for (char& c : text) {
        if (c < 0x20 || c > 0x7e) c = ' ';
    }
    return Trimmed(text);
}

// The ATA Information page (89h) the kernel read when it attached an ATA
// disk holds the drive's IDENTIFY data from byte 60: the whole model
// (words 27-46) and serial (words 10-19), where the SCSI view cuts the
// model to 16 characters.
constexpr size_t kIdentifyInPage89 = 60;

std::string ModelOf(const fs::path& device) {
    std::string page89 = ReadFile(device / "vpd_pg89");
    // The page must hold the 60 bytes before the IDENTIFY data and its full 512, so 572 in all.
    // Word 27 is then at byte 60 + 54 = 114 of the page, and 20 words give up to 40 characters.
    if (page89.size() >= kIdentifyInPage89 + 512) {
        std::string model = AtaString(page89.substr(kIdentifyInPage89), 27, 20);
        if (!model.empty()) return model;
    }
    std::string vendor = Trimmed(ReadFile(device / "vendor"));
    std::string model = Trimmed(ReadFile(device / "model"));
    // libata names every disk's vendor "ATA"; the model says who made it.
    if (vendor.empty() || vendor == "ATA") return model;
    return vendor + " " + model;
}

std::vector<Partition> PartitionsOf(const fs::path& block, const std::string& name) {
    std::vector<Partition> partitions;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(block, error)) {
        std::string child = entry.path().filename();
        // The disk's directory also holds entries such as "queue". A partition has the disk's name
        // as its prefix, as sda1 has sda, and a "partition" file inside.
        if (child.rfind(name, 0) != 0 || !fs::exists(entry.path() / "partition")) continue;
        partitions.push_back({ReadNumber(entry.path() / "start"), ReadNumber(entry.path() / "size")});
    }
    // Directory order is arbitrary. IsBootMedium takes the front element as the first partition,
    // so the order by start must be kept.
    std::sort(partitions.begin(), partitions.end(),
              [](const Partition& a, const Partition& b) { return a.start < b.start; });
    return partitions;
}

}  // namespace

// Walks both paths together, comparing runs of digits by value and other characters one by one.
// For "ata2" and "ata10" the letters agree, then 2 < 10 decides; compared as plain text, "ata10"
// would come first.
bool ComesBefore(const std::string& a, const std::string& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t iEnd = i;
            size_t jEnd = j;
            while (iEnd < a.size() && std::isdigit(static_cast<unsigned char>(a[iEnd]))) ++iEnd;
            while (jEnd < b.size() && std::isdigit(static_cast<unsigned char>(b[jEnd]))) ++jEnd;
            // At most 18 digits are converted, which keeps stoull from overflowing; the whole run
            // is skipped afterwards.
            unsigned long long x = std::stoull(a.substr(i, std::min<size_t>(iEnd - i, 18)));
            unsigned long long y = std::stoull(b.substr(j, std::min<size_t>(jEnd - j, 18)));
            if (x != y) return x < y;
            i = iEnd;
            j = jEnd;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One path has ended here, and the one with less left comes first. Two paths that end together
    // give false both ways, as std::sort requires of equal elements.
    return a.size() - i < b.size() - j;
}

std::vector<Disk> SurveyDisks(const std::string& sysRoot) {
    std::vector<Disk> disks;
    fs::path root(sysRoot);
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(root / "block", error)) {
        Disk disk;
        disk.name = entry.path().filename();
        if (IsNotADisk(disk.name)) continue;
        // Entries in /sys/block are symbolic links. Following them gives the path through
        // controller and port, which both TransportOf and the sort depend on.
        fs::path real = fs::weakly_canonical(entry.path(), error);
        disk.devicePath = fs::relative(real, fs::weakly_canonical(root, error), error).string();
        disk.transport = TransportOf(disk.name, disk.devicePath);
        fs::path device = entry.path() / "device";
        disk.model = ModelOf(device);
        disk.serial = SerialFromPage80(ReadFile(device / "vpd_pg80"));
        if (disk.serial.empty()) disk.serial = Trimmed(ReadFile(device / "serial"));
        disk.sectors = ReadNumber(entry.path() / "size");
        disk.partitions = PartitionsOf(entry.path(), disk.name);
        disks.push_back(disk);
    }
    std::sort(disks.begin(), disks.end(), [](const Disk& a, const Disk& b) {
        return ComesBefore(a.devicePath, b.devicePath);
    });
    return disks;
}

const char* TransportName(Transport transport) {
    switch (transport) {
    case Transport::Ata: return "ATA";
    case Transport::Usb: return "USB";
    case Transport::Scsi: return "SCSI";
    case Transport::Nvme: return "NVMe";
    case Transport::Virtio: return "virtio";
    case Transport::MemoryCard: return "memory card";
    case Transport::Cd: return "CD/DVD";
    case Transport::Floppy: return "floppy";
    case Transport::Other: break;
    }
    return "other";
}

}  // namespace live
