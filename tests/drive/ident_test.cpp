// Identification: the supported-model table, the unpacking of IDENTIFY
// data, and the reset and identify commands.
#include <cstring>
#include <ostream>
#include <string>

#include "drive/model_table.h"
#include "support/bench.h"
#include "support/ata_wire.h"

namespace {

using DriveFixture = test::Bench;
using sim::TraceEntry;

class Identify : public DriveFixture {};

// A model text padded with blanks to the 40 characters a drive sends.
std::string Model40(const std::string& text) {
    // The resize also cuts, so a text longer than 40 characters would lose its end without notice.
    std::string model = text;
    model.resize(40, ' ');
    return model;
}

// An IDENTIFY sector as a drive sends it: strings with the first character
// of each pair in the high byte of its word.
std::vector<uint8_t> IdentifySector(const std::string& model, const std::string& serial,
                                    const std::string& firmware, uint32_t totalSectors,
                                    uint8_t variantByte) {
    std::vector<uint8_t> data(512, 0);
    // Swaps the characters of each pair. "FW1" at word 23 puts 'W' in byte 46, 'F' in 47, a blank
    // in 48 and '1' in 49. The length must be even, because each pass reads padded[i + 1].
    auto putString = [&](int firstWord, const std::string& text, size_t chars) {
        std::string padded = text;
        padded.resize(chars, ' ');
        for (size_t i = 0; i < chars; i += 2) {
            data[2 * firstWord + i] = static_cast<uint8_t>(padded[i + 1]);
            data[2 * firstWord + i + 1] = static_cast<uint8_t>(padded[i]);
        }
    };
    // Numbers go low byte first, the opposite of the character order in putString.
    auto putWord = [&](int word, uint16_t value) {
        data[2 * word] = static_cast<uint8_t>(value & 0xFF);
        data[2 * word + 1] = static_cast<uint8_t>(value >> 8);
    };
    putString(10, serial, 20);
    putString(23, firmware, 8);
    putString(27, model, 40);
    putWord(1, 16383);
    putWord(3, 16);
    putWord(6, 63);
    // The 32-bit count is split with its low word first: 0x01312D00 gives 0x2D00 in word 60 and
    // 0x0131 in word 61.
    putWord(60, static_cast<uint16_t>(totalSectors & 0xFFFF));
    putWord(61, static_cast<uint16_t>(totalSectors >> 16));
    // Fixed values whose two halves differ, so a reader that swaps the words cannot arrive at the
    // expected 0x00561234.
    putWord(57, 0x1234);
    putWord(58, 0x0056);
    putWord(88, 0x003F);
    // Byte 288 is the low byte of word 144; the high byte stays zero.
    data[288] = variantByte;
    return data;
}

// A sample model for a row: its pattern with the varying positions filled
// in, padded as a drive pads it.
std::string SampleModel(int row) {
    std::string model = ModelTable[row].pattern;
    // A lower-case x marks a varying position. Any digit would do there, so one sample stands for
    // the whole row.
    for (char& c : model) {
        if (c == 'x') c = '7';
    }
    return Model40(model);
}

// Every row must be reachable: its own sample matches it and no earlier row
// takes the sample first.
TEST(ModelTable, EveryRowMatchesItsSampleAndNoEarlierRowCapturesIt) {
    for (int row = 0; row < kModelTableRows; ++row) {
        const std::string sample = SampleModel(row);
        // Tested apart from the search below, so a failure tells a row that rejects its own sample
        // from one that is hidden behind an earlier row.
        EXPECT_TRUE(ModelMatchesRow(sample.c_str(), row)) << "row " << row << ": " << sample;
        EXPECT_EQ(FindModelRow(sample.c_str()), row) << "row " << row << ": " << sample;
    }
}

TEST(ModelTable, CompareLengthsAndFamiliesOfTheSingleModelSeries) {
    for (int row = 0; row < kModelTableRows; ++row) {
        // These rows need the 17th character, since "ZORVALE KRS6857EG" and "ZORVALE KRS6857EW"
        // belong to different families. The 12 characters of the other rows reach just past the
        // first digit, as in "ZORVALE KWK4".
        const bool singleModels = row >= 7 && row <= 12;
        EXPECT_EQ(ModelCompareLength(row), singleModels ? 17 : 12) << "row " << row;
    }
    EXPECT_EQ(ModelTable[0].Family(), 3095);
    EXPECT_EQ(ModelTable[9].Family(), 3150);
    EXPECT_EQ(ModelTable[10].Family(), 3155);
    EXPECT_EQ(ModelTable[14].Family(), 3171);
    EXPECT_EQ(ModelTable[33].Family(), 2518);
    // The family code is stored low byte first after the 25-byte pattern.
    const auto* raw = reinterpret_cast<const uint8_t*>(&ModelTable[7]);
    // 3150 is 0C4Eh, so byte 25 must hold 4Eh and byte 26 0Ch. A padding byte between pattern and
    // code would make this fail.
    EXPECT_EQ(raw[25] | (raw[26] << 8), 3150);
}

struct ModelCase {
    const char* name;
    std::string model;
    uint8_t variantByte;
    uint8_t notSupported;
    int family;  // -1: no row matched, the family code means nothing
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

constexpr int kNoRow = -1;

class ParseModel : public DriveFixture, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ParseModel, GivesTheFamilyOfTheFirstMatchingRow) {
    const ModelCase& c = GetParam();
    std::vector<uint8_t> sector = IdentifySector(c.model, "S", "F", 1000, c.variantByte);
    std::memcpy(app->readBuffer, sector.data(), sector.size());
    // A value that no case expects. It proves that Row32Variant41, whose row matches but whose
    // variant is refused, really has its family set to 0 and does not just keep an old one.
    app->familyCode = 1234;  // what an earlier drive left
    app->ParseIdentifyData();
    EXPECT_EQ(app->notSupported, c.notSupported);
    if (c.family != kNoRow) {
        EXPECT_EQ(app->familyCode, c.family);
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. In the rows decided by the variant byte, the cases with high digit 2 or 8 give
// 2517, those with 3 give 2518, and 41h is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseModel,
    ::testing::Values(
        ModelCase{"Row7Padded", Model40("ZORVALE KRS6857EG"), 0, 0, 3150},
        // Only the 17th character differs: the W variant of the same capacity.
        ModelCase{"Row11ByItsW", Model40("ZORVALE KRS6857EW"), 0, 0, 3155},
        ModelCase{"Row7OtherCapacity", Model40("ZORVALE KRS6858EG"), 0, 1, kNoRow},
        ModelCase{"Row17LowerCase", Model40("zorvale kwe4123eg"), 0, 0, 2508},
        ModelCase{"Row17LowerCaseOtherDigits", Model40("zorvale kwe4999xy"), 0, 0, 2508},
        ModelCase{"Row32Variant25", Model40("ZORVALE KWN4080EG"), 0x25, 0, 2517},
        ModelCase{"Row32Variant3A", Model40("ZORVALE KWN4080EG"), 0x3A, 0, 2518},
        ModelCase{"Row32Variant8F", Model40("ZORVALE KWN4080EG"), 0x8F, 0, 2517},
        ModelCase{"Row32Variant41", Model40("ZORVALE KWN4080EG"), 0x41, 1, 0},
        ModelCase{"Row33Variant21", Model40("ZORVALE KWQ4160EG"), 0x21, 0, 2517},
        ModelCase{"Row33Variant30", Model40("ZORVALE KWQ4160EG"), 0x30, 0, 2518},
        // The variant byte means nothing to the other families.
        ModelCase{"Row31Variant41", Model40("ZORVALE KWK4160EG"), 0x41, 0, 2516},
        ModelCase{"OtherSupplier", Model40("OTHERCO HD-4000"), 0, 1, kNoRow}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

TEST_F(Identify, ParseUnpacksStringsUntrimmedAndTheNumericWords) {
    std::vector<uint8_t> sector =
        IdentifySector("ZORVALE KRL6160AVEG", "  SN-0012345", "FW1", 0x01312D00, 0x00);
    std::memcpy(app->readBuffer, sector.data(), sector.size());
    app->ParseIdentifyData();
    EXPECT_EQ(std::string(app->model), Model40("ZORVALE KRL6160AVEG"));
    // The leading blanks survive too: 2 blanks, 10 characters and 8 blanks of padding make up the
    // 20.
    EXPECT_EQ(std::string(app->serial), "  SN-0012345        ");
    EXPECT_EQ(std::string(app->firmware), "FW1     ");
    // The key is the first 24 characters of the model, here 19 of text and 5 blanks.
    EXPECT_EQ(std::string(app->modelKey), "ZORVALE KRL6160AVEG     ");
    EXPECT_EQ(app->totalSectors, 0x01312D00u);
    EXPECT_EQ(app->currentCapacity, 0x00561234u);
    EXPECT_EQ(app->logicalCylinders, 16383);
    EXPECT_EQ(app->logicalHeads, 16);
    EXPECT_EQ(app->sectorsPerTrack, 63);
    EXPECT_EQ(app->ultraDmaModes, 0x003F);
    EXPECT_EQ(app->familyCode, 3160);
    EXPECT_EQ(app->notSupported, 0);
}

TEST_F(Identify, FortyCharacterModelKeepsItsTerminatingNul) {
    // Fills all 40 places, so no blank padding follows the text, and the row must still be found.
    const std::string full = "ZORVALE KRJ6ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
    ASSERT_EQ(full.size(), 40u);
    std::vector<uint8_t> sector = IdentifySector(full, "S", "F", 1, 0);
    std::memset(app->model, 'Z', sizeof(app->model));  // a stale, unterminated text
    std::memcpy(app->readBuffer, sector.data(), sector.size());
    app->ParseIdentifyData();
    // The length is given explicitly so that a missing terminator shows as a failure on the next
    // line, not as a read past the field.
    EXPECT_EQ(std::string(app->model, 40), full);
    EXPECT_EQ(app->model[40], '\0');
    EXPECT_EQ(app->modelKey[24], '\0');
    EXPECT_EQ(app->familyCode, 3171);
}

TEST_F(Identify, IdentifyDeviceSendsItsRegistersToThePositionsChannel) {
    Boot(test::MachineWith({test::SupportedDrive(0), test::SupportedDrive(1), test::SupportedDrive(2),
                            test::SupportedDrive(3)}));
    // The low bit of the position picks the drive on its channel (A0h or B0h) and position / 2
    // picks the channel. Positions 0 and 2 therefore send the same device byte, and only the
    // position recorded in the trace tells them apart.
    const uint8_t expectedDevice[4] = {0xA0, 0xB0, 0xA0, 0xB0};
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        // The trace accumulates, so without this the count of one and the index 0 below would be
        // wrong from the second pass on.
        machine->ForgetCommands();
        ASSERT_TRUE(app->IdentifyDevice(position));
        ASSERT_EQ(machine->Commands().size(), 1u);
        const TraceEntry c = machine->Commands()[0];
        EXPECT_EQ(c.position, position) << "the drive that took the command";
        EXPECT_EQ(c.device, expectedDevice[position]);
        EXPECT_EQ(c.command, wire::kOpIdentify);
        EXPECT_EQ(c.features, 0x00);
        EXPECT_EQ(c.sectorCount, 0x01);
        EXPECT_EQ(c.lbaLow, 0x01);
        EXPECT_EQ(c.lbaMid, 0x00);
        EXPECT_EQ(c.lbaHigh, 0x00);
        EXPECT_EQ(c.sectors, 1u);
    }
}

TEST_F(Identify, IdentifyAndParseFillsTheFieldsOrLeavesThemOnFailure) {
    sim::DriveConfig known = test::DriveOfModel("ZORVALE KRV6120AEG", 3);
    known.sectors = 500000;
    sim::DriveConfig refusing = test::SupportedDrive(2);
    refusing.faults = {"identify-aborted"};
    Boot(test::MachineWith({refusing, known}));
    // The good drive must come first: its values are what the refused command below has to leave
    // in place.
    ASSERT_TRUE(app->IdentifyAndParse(3));
    EXPECT_EQ(app->familyCode, 3135);
    EXPECT_EQ(app->totalSectors, 500000u);

    EXPECT_FALSE(app->IdentifyAndParse(2));
    EXPECT_EQ(app->errorKind, CAta::KindDeviceError);
    EXPECT_EQ(app->familyCode, 3135);
    EXPECT_EQ(std::string(app->model), Model40("ZORVALE KRV6120AEG"));
    // A refused command is an error and must not look like a request by the operator to stop.
    EXPECT_EQ(app->abortRequested, 0);
}

TEST_F(Identify, ConfirmedF10DuringIdentificationSetsAbortAndSkipsTheParse) {
    Boot(test::DriveOfModel("ZORVALE KRV6120AEG"));
    std::strcpy(app->model, "WHAT AN EARLIER DRIVE LEFT");
    TypeAhead("F10 Enter");  // F10, then Enter on Yes
    // True here does not mean that the fields were filled. A caller has to look at abortRequested
    // before using them.
    EXPECT_TRUE(app->IdentifyAndParse(0));
    EXPECT_EQ(app->abortRequested, 1);
    EXPECT_STREQ(app->model, "WHAT AN EARLIER DRIVE LEFT");
    EXPECT_EQ(KeysWaiting(), 0u);
}

TEST_F(Identify, OtherKeysDuringIdentificationAreConsumedWithoutEffect) {
    Boot(test::DriveOfModel("ZORVALE KRV6120AEG"));
    TypeAhead("a F1");
    EXPECT_TRUE(app->IdentifyAndParse(0));
    EXPECT_EQ(app->abortRequested, 0);
    // The parse still ran, unlike after a confirmed F10.
    EXPECT_EQ(app->familyCode, 3135);
    EXPECT_EQ(KeysWaiting(), 0u);
}

TEST_F(Identify, ResetDevicePulsesSrstOnThePositionsChannel) {
    // A drive on each channel, so that any command sent shows in the trace.
    Boot(test::MachineWith({test::SupportedDrive(0), test::SupportedDrive(2), test::SupportedDrive(3)}));
    EXPECT_TRUE(app->ResetDevice(3));
    // Position 3 is on channel 1. A software reset reaches both drives of a channel, so resets are
    // counted by channel and not by drive.
    EXPECT_EQ(machine->Resets(1), 1);
    EXPECT_EQ(machine->Resets(0), 0);
    EXPECT_EQ(app->errorKind, CAta::KindNone);
    EXPECT_TRUE(machine->Commands().empty());
}

TEST_F(Identify, ResetDeviceThatNeverGetsReadyRecordsDeviceNotReady) {
    sim::DriveConfig drive = test::SupportedDrive();
    drive.faults = {"never-ready"};
    Boot(drive);
    EXPECT_FALSE(app->ResetDevice(0));
    // A different kind from the KindDeviceError of a refused identify, so callers can tell a drive
    // that stays busy from one that answers with an error.
    EXPECT_EQ(app->errorKind, CAta::KindDeviceNotReady);
    EXPECT_STREQ(app->errorText, "Device Not Ready");
}

TEST_F(Identify, ConfirmedF10AfterResetSetsAbortAndReportsSuccess) {
    Boot(test::MachineWith({test::SupportedDrive(0), test::SupportedDrive(1)}));
    TypeAhead("F10 Enter");
    // As with IdentifyAndParse, the abort is reported through the flag alone, and the return value
    // says just that the reset did not fail.
    EXPECT_TRUE(app->ResetDevice(1));
    EXPECT_EQ(app->abortRequested, 1);
}

}  // namespace
