/*
 * Reads the record back from a drive by running the program's own drive services against a
 * simulated PC whose one drive is the given device. ReadRecordFromDrive builds and installs the
 * machine, and Read does the work: it identifies the drive, turns away foreign or unsupported
 * models before any vendor command, fetches the record with the commands of its family and decodes
 * it from readBuffer. Failures come back as an outcome and a message in DriveRecordRead.
 */
#include "readback/drive_record_reader.h"

#include <cstring>

#include "drive/compact_location.h"
#include "drive/drv_info.h"
#include "drive/ident.h"
#include "drive/model_table.h"
#include "drive/shared_types.h"
#include "platform/platform.h"
#include "sim/core/file_checks.h"
#include "sim/pc/machine.h"

namespace readback {
namespace {

constexpr int kPosition = 0;
// The program's transfer buffers, and its time limits: 2 s while drives
// are identified, 60 s for every other command.
constexpr uint16_t kIdentifyTimeoutSeconds = 2;
constexpr uint16_t kCommandTimeoutSeconds = 60;
constexpr uint32_t kSectorBytes = 512;

// The drive services of the program, without the application around them.
class RecordReader : public CIdent, public CDrvInfo {
public:
    // Works out the registers from familyCode, model and readBuffer, so Read calls it after
    // ParseIdentifyData and ReadSenseData. The log then lands in that same buffer, which is why
    // the register values are taken first.
    bool ReadCompactLog(int position) {
        const CompactLogRegisters at =
            CompactLogRegistersOf(familyCode, model, readBuffer, position);
        explicitCountMode = true;
        explicitCount = ata::kCompactLogSectors;
        LoadTaskFile(0x00, at.sectorCount, 0x00, at.lbaMid, at.lbaHigh, at.device,
                     ata::kCmdReadCompactLog);
        const bool ok = IssueCommand(ChannelOf(position), DataIn);
        // Cleared on failure too, so that the count applies to this command alone.
        explicitCountMode = false;
        return ok;
    }
};

// The platform is the one-drive PC while the reader works; the backend
// installed before (if any) comes back after.
class Installed {
public:
    explicit Installed(sim::Machine& machine)
        : previous_(platform::Installed() ? &platform::Machine() : nullptr) {
        platform::Install(&machine);
    }
    // A null previous_ leaves no backend installed, which is the state the constructor found.
    ~Installed() { platform::Install(previous_); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    platform::Backend* previous_;
};

std::string Trimmed(const char* text) {
    std::string shown(text);
    // For text of blanks alone the search gives npos, and npos + 1 is 0, so the whole string is
    // erased; "AB  " is cut at index 2.
    shown.erase(shown.find_last_not_of(' ') + 1);
    return sim::NameForMessage(shown);
}

std::string Failed(const char* command, const CAta& ata) {
    return std::string("the drive refused the read-back of its record (") + command + ": " +
           ata.errorText + ")";
}

bool RefusesAtaCommands(const passthrough::OpenedRealDrives* opened) {
    if (opened == nullptr) return false;
    for (const auto& drive : *opened) {
        if (drive.sat->RefusesAtaCommands()) return true;
    }
    return false;
}

DriveRecordRead Read(RecordReader& reader, const passthrough::OpenedRealDrives* opened) {
    DriveRecordRead read;
    if (!reader.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes)) {
        read.message = "no memory for the transfer buffers";
        return read;
    }
    reader.timeoutSeconds = kIdentifyTimeoutSeconds;
    if (!reader.IdentifyDevice(kPosition)) {
        read.message =
            RefusesAtaCommands(opened)
                ? "does not take ATA commands: a USB bridge without ATA pass-through?"
                : std::string("no drive answers IDENTIFY DEVICE (") + reader.errorText + ")";
        return read;
    }
    reader.ParseIdentifyData();
    reader.timeoutSeconds = kCommandTimeoutSeconds;
    if (!IsMakersModel(reader.model)) {
        read.message = "not a ZORVALE drive (" + Trimmed(reader.model) +
                       "): TALQ sends its vendor commands to no other drive";
        return read;
    }
    if (reader.notSupported != 0) {
        read.message =
            "a ZORVALE model this version does not support (" + Trimmed(reader.model) + ")";
        return read;
    }
    // Set ahead of the reads, so a failed one below reports NoReadBack without naming it.
    read.outcome = DriveRead::NoReadBack;
    const bool extended = InFamilies(reader.familyCode, family::kExtendedRecord);
    if (extended && !reader.ReadLogSectors(kPosition, ata::kPageLogArea)) {
        read.message = Failed("C2h", reader);
        return read;
    }
    if (!extended && !reader.ReadSenseData(kPosition)) {
        read.message = Failed("FBh", reader);
        return read;
    }
    if (!extended && !reader.ReadCompactLog(kPosition)) {
        read.message = Failed("FCh", reader);
        return read;
    }
    const record::RecordForm form =
        extended ? record::RecordForm::Extended : record::RecordForm::Compact;
    const size_t bytes = (extended ? ata::kLogAreaSectors : ata::kCompactLogSectors) * kSectorBytes;
    std::string error;
    if (!record::DecodeRecord(reader.readBuffer, bytes, form, &read.record, &error)) {
        read.outcome = DriveRead::NotARecord;
        read.message = "holds no TALQ record: " + error;
        return read;
    }
    read.outcome = DriveRead::Decoded;
    return read;
}

}  // namespace

DriveRecordRead ReadRecordFromDrive(const std::string& path, const sim::DeviceFactory& factory,
                                    const passthrough::OpenedRealDrives* opened) {
    sim::MachineConfig config;
    sim::DriveConfig drive;
    drive.position = kPosition;
    drive.device = path;
    config.drives.push_back(drive);
    sim::MachineOptions options;
    options.deviceFactory = factory;
    sim::Machine machine(config, options);
    if (!machine.StartError().empty()) {
        // "drives[0].device: PATH: reason": the reason alone.
        const std::string& error = machine.StartError();
        // For "drives[0].device: /dev/sdb: access denied" the text after "/dev/sdb: " is kept;
        // without a match the message is passed on whole.
        const std::string named = sim::NameForMessage(path) + ": ";
        const size_t at = error.find(named);
        return {DriveRead::Refused,
                {},
                at == std::string::npos ? error : error.substr(at + named.size())};
    }
    // Declared after machine, so it is destroyed first and the former backend is back before the
    // machine goes away.
    const Installed installed(machine);
    RecordReader reader;
    DriveRecordRead read = Read(reader, opened);
    // Runs while the machine is still installed, as memory a backend handed out goes with it; it
    // is reached after a failed Read as well.
    reader.FreeBuffers();
    return read;
}

}  // namespace readback
