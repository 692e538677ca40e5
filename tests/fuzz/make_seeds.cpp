// Writes the seed inputs of the drive and record harnesses from the sample
// machines: each machine runs the program's identification, a QUICK TEST,
// the SMART tables, the error lists and the result record on its drives,
// and what the simulated drives answered becomes the harnesses' inputs.
//
//   fuzz_make_seeds <source folder> <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/talq.h"
#include "drive/model_table.h"
#include "command_recorder.h"
#include "sim/load/machine_file.h"
#include "support/ata_wire.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores each distinct input once per harness. The key joins the harness name and the bytes but
// not the file name, so the first name offered for given bytes is the one that gets a file. Only
// inputs of this run are compared; a file already in the folder under the same name is
// overwritten.
class SeedWriter {
public:
    explicit SeedWriter(fs::path corpus) : corpus_(std::move(corpus)) {}
    void Write(const std::string& harness, const std::string& name, const Bytes& bytes) {
        if (!seen_.insert(harness + std::string(bytes.begin(), bytes.end())).second) return;
        const fs::path folder = corpus_ / harness;
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ++written_;
    }
    int Written() const { return written_; }

private:
    fs::path corpus_;
    std::set<std::string> seen_;
    int written_ = 0;
};


// The family byte of the drive harnesses: the model table row of the family.
uint8_t FamilyByte(FamilyCode family) {
    // The first row with this family wins. FamilyFrom maps the byte back to that row by its
    // modulo, which holds as long as the row number stays below 0xF0.
    for (int row = 0; row < kModelTableRows; ++row) {
        if (ModelTable[row].Family() == family) return static_cast<uint8_t>(row);
    }
    // FamilyFrom takes this byte as the family code 255, so the harness runs with a code of its
    // own and not with the family passed in.
    return 0xFF;
}

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Most significant byte first: 0x0001E240 is appended as 00 01 E2 40.
void Append32(Bytes& to, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(value >> shift));
}

// Cuts or zero-pads to exactly size bytes, which keeps the fields that follow in a seed at fixed
// offsets whatever length the drive sent.
Bytes Sized(Bytes bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

// Relies on the matches being in recording order, so the last one at the position is the newest.
// Returns null if there is none. The pointer reaches into the recorder's answers and may not
// survive the recording of another command.
const fuzz::Answer* LastAnswer(const std::vector<const fuzz::Answer*>& found, int position) {
    const fuzz::Answer* last = nullptr;
    for (const fuzz::Answer* a : found) {
        if (a->position == position) last = a;
    }
    return last;
}

void IdentifySeed(const fuzz::CommandRecorder& rec, const std::string& name, SeedWriter& out) {
    Bytes sectors[kDrivePositions];
    for (const fuzz::Answer* a : rec.Find(wire::kOpIdentify)) {
        // A later full sector replaces an earlier one; a refused or short answer leaves the entry
        // as it was.
        if (a->data.size() >= 512) sectors[a->position] = Sized(a->data, 512);
    }
    Bytes seed{0};
    for (int p = 0; p < kDrivePositions; ++p) {
        if (sectors[p].empty()) continue;
        // The bit and the sector are added together, in rising position, because the harness reads
        // one sector for each set bit in that order. Drives at 0 and 2 give a first byte of 0x05
        // and 1 + 2 * 512 = 1025 bytes.
        seed[0] = static_cast<uint8_t>(seed[0] | (1u << p));
        Append(seed, sectors[p]);
    }
    out.Write("identify", name, seed);
}

void SmartSeed(const fuzz::CommandRecorder& rec, int p, FamilyCode family, const std::string& name,
               SeedWriter& out) {
    const fuzz::Answer* status =
        LastAnswer(rec.Find(wire::kOpSmart, wire::kSubSmartReturnStatus), p);
    const fuzz::Answer* data = LastAnswer(rec.Find(wire::kOpSmart, wire::kSubSmartReadData), p);
    const fuzz::Answer* thresholds =
        LastAnswer(rec.Find(wire::kOpSmart, wire::kSubSmartReadThresholds), p);
    // These three answers are required; the error lists below are optional and become zeros when
    // the drive gave none.
    if (!status || !data || !thresholds) return;
    // Selector 0x0F is looked up only if this position has no answer for 0x31.
    const fuzz::Answer* list = LastAnswer(rec.Find(wire::kOpReadPages, 0x31), p);
    if (!list) list = LastAnswer(rec.Find(wire::kOpReadPages, 0x0F), p);
    const fuzz::Answer* second = LastAnswer(rec.Find(wire::kOpReadPages, 0x32), p);
    const uint8_t familyChoice = family == 3155   ? 0x81
                                 : family == 3160 ? 0x80
                                                  : static_cast<uint8_t>(FamilyByte(family) & 0x7C);
    // SMART RETURN STATUS reports its verdict in the LBA mid and high registers, so these two
    // bytes carry it into the seed. With the tables and lists padded, the length is fixed: 4 + 2 *
    // 512 + 2 * 4096 = 9220 bytes.
    Bytes seed{0, static_cast<uint8_t>(familyChoice | p), status->returned.lbaMid,
               status->returned.lbaHigh};
    Append(seed, Sized(data->data, 512));
    Append(seed, Sized(thresholds->data, 512));
    Append(seed, Sized(list ? list->data : Bytes(), 4096));
    Append(seed, Sized(second ? second->data : Bytes(), 4096));
    out.Write("smart", name, seed);
}

void ErrorListSeeds(const fuzz::CommandRecorder& rec, int p, FamilyCode family,
                    const std::string& name, SeedWriter& out) {
    const uint8_t selectors[] = {0x31, 0x0F, 0x32};
    for (uint8_t s = 0; s < 3; ++s) {
        const fuzz::Answer* page = LastAnswer(rec.Find(wire::kOpReadPages, selectors[s]), p);
        if (!page || page->data.size() < 4096) continue;
        // The leading 0 makes the harness refuse no command. The index s follows the order of the
        // harness's kSelectors, and the position goes into bits 4 and 5: s = 2 at position 3 gives
        // 0x32, from which the harness gets 0x32 % 4 = 2 and 0x32 >> 4 = 3.
        Bytes seed{0, FamilyByte(family), static_cast<uint8_t>(s | (p << 4))};
        Append(seed, Sized(page->data, 4096));
        out.Write("error_list", name + "-" + std::to_string(selectors[s]), seed);
    }
}

// A READ VERIFY the drive failed and the sense sector read after it.
void SenseSeeds(const fuzz::CommandRecorder& rec, int p, FamilyCode family, uint32_t sectors,
                const std::string& name, SeedWriter& out) {
    int n = 0;
    // Works on neighbouring answers, so a sense read counts only if it was the very next command
    // recorded. Writing the bound as i + 1 < size keeps it right for an empty list, where size - 1
    // would wrap round.
    for (size_t i = 0; i + 1 < rec.answers.size(); ++i) {
        const fuzz::Answer& failed = rec.answers[i];
        const fuzz::Answer& sense = rec.answers[i + 1];
        if (failed.command.command != wire::kOpReadVerify || failed.position != p ||
            !(failed.returned.status & wire::kStatusErr))
            continue;
        if (sense.command.command != wire::kOpReadSense || sense.data.size() < 512) continue;
        const platform::ResultRegisters& left = failed.returned;
        Bytes seed{1, left.error, left.sectorCount, left.lbaLow, left.lbaMid, left.lbaHigh, left.device};
        seed.push_back(FamilyByte(family));
        seed.push_back(0);
        seed.push_back(static_cast<uint8_t>(p << 6));
        Append32(seed, sectors);
        // Clearing the low eight bits gives the start of the 256-sector block that holds the
        // reported address: 0x12345 becomes 0x12300.
        Append32(seed, left.Lba28() & ~0xFFu);
        Append(seed, Sized(sense.data, 512));
        out.Write("sense", name + "-" + std::to_string(n++), seed);
        // Three seeds per drive are enough to end the search, however many reads failed.
        if (n == 3) return;
    }
}

void RecordSeeds(const fuzz::CommandRecorder& rec, int p, FamilyCode family,
                 const DriveRecord& before, const platform::BcdDate& date,
                 const platform::BcdTime& time, const std::string& name, SeedWriter& out) {
    // Needs SaveResultLog to have run, since the record is taken from the data words the host
    // wrote. The extended log is preferred to the compact one, and with neither there is no seed.
    const fuzz::Answer* extended = LastAnswer(rec.Find(wire::kOpWriteLogArea), p);
    const fuzz::Answer* compact = LastAnswer(rec.Find(wire::kOpWriteCompactLog), p);
    const fuzz::Answer* written = extended ? extended : compact;
    if (!written) return;
    out.Write("record", name, written->data);
    if (extended) {
        // The second form is a larger area: the record cut or padded to 1024 bytes, then one
        // sector of 0xFF, 1536 bytes in all.
        Bytes area = Sized(extended->data, 1024);
        Append(area, Bytes(512, 0xFF));
        out.Write("record", name + "-area", area);
    }
    const fuzz::Answer* sense = LastAnswer(rec.Find(wire::kOpReadSense), p);
    Bytes seed{0,
               FamilyByte(family),
               0,
               0,
               0,
               0,
               date.century,
               date.year,
               date.month,
               date.day,
               time.hours,
               time.minutes,
               time.seconds,
               static_cast<uint8_t>(p)};
    // The record goes in as its raw memory image, so these seeds fit only a harness built with the
    // same DriveRecord layout; make them anew when the struct changes.
    const auto* raw = reinterpret_cast<const uint8_t*>(&before);
    Append(seed, Bytes(raw, raw + sizeof before));
    Append(seed, Sized(sense ? sense->data : Bytes(), 512));
    out.Write("result_log", name, seed);
}

void SeedsOfMachine(const fs::path& file, SeedWriter& out) {
    sim::MachineConfig config;
    std::string error;
    if (!sim::LoadMachineFile(file.string(), &config, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    // A machine that names a real device is left out whole, before anything is built. Image and
    // log-area names are cleared, so that the run below does not work on those files.
    for (sim::DriveConfig& drive : config.drives) {
        if (!drive.device.empty()) return;
        drive.image.clear();
        drive.logArea.clear();
    }
    config.realTime = false;
    const std::string name = file.stem().string();
    sim::Machine machine(config);
    fuzz::CommandRecorder rec(machine);
    platform::Install(&machine);
    {
        // The inner scope ends the application's life while the machine is still installed; the
        // call that removes the machine comes after it.
        auto app = std::make_unique<CTalq>();
        std::array<DriveRecord, kDrivePositions> records{};
        app->records = records.data();
        if (app->AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes)) {
            app->DiscoverDrives();
            IdentifySeed(rec, name, out);
            for (int p = 0; p < kDrivePositions; ++p) {
                if (records[p].driveClass != kClassSupported) continue;
                const std::string at = name + "-" + std::to_string(p);
                app->RunQuickTest(p);
                app->IdentifyAndParse(p);
                const FamilyCode family = app->familyCode;
                app->SmartStatusCheck(p);
                app->ReadSmartTables(p);
                app->ReadErrorList(p, family, 0x31, app->errorList);
                app->ReadErrorList(p, family, 0x32, app->errorList);
                SmartSeed(rec, p, family, at, out);
                ErrorListSeeds(rec, p, family, at, out);
                SenseSeeds(rec, p, family, app->totalSectors, at, out);
                // The record and the clock are copied before SaveResultLog runs, so that the seed
                // holds the state the save started from and not what it left behind.
                const DriveRecord before = records[p];
                const platform::BcdDate date = machine.RtcDate();
                const platform::BcdTime time = machine.RtcTime();
                app->SaveResultLog(p);
                RecordSeeds(rec, p, family, before, date, time, at, out);
            }
        }
    }
    platform::Install(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <corpus folder>\n", argv[0]);
        return 2;
    }
    SeedWriter out{fs::path(argv[2])};
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(argv[1]) / "machines")) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting makes each run visit the machines alike, which also
    // settles whose name a shared input gets.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        try {
            SeedsOfMachine(file, out);
        } catch (const sim::MachineExit&) {
            // The exception skipped the removal at the end of SeedsOfMachine, and its machine is
            // gone by now, so the pointer to it is cleared here. Seeds already written stay, and
            // the next file follows.
            platform::Install(nullptr);
        }
    }
    std::printf("%d seeds written\n", out.Written());
    return 0;
}
