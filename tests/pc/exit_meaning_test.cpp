// The meaning of an exit status on the TALQ kernel's last screen: by the
// run the command line asked for, and always a line that fits the box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_kernel/talq_exit_meaning.h"

namespace {

// Builds an argument vector like the one main receives and asks TalqExitMeaning for the line that
// explains an exit status. The meaning depends on both the status and the words, so the tests pair
// them: one checks exact texts, the other the length of the text for each status from 0 to 255.
std::string Meaning(int status, std::vector<std::string> words) {
    std::vector<char*> argv;
    // The program name must go in before any pointer is taken, since inserting moves the strings
    // and would leave earlier pointers dangling.
    words.insert(words.begin(), "TALQ");
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null is not counted in argc, which comes from words.
    argv.push_back(nullptr);
    return pc::TalqExitMeaning(status, static_cast<int>(words.size()), argv.data());
}

struct Case {
    // Without the program name, which Meaning adds.
    std::vector<std::string> words;
    int status;
    const char* meaning;
};

// The same status can change meaning with the words: 241 is about the drive at position 0 after S,
// but has no meaning for a run without words. Letter case does not matter, so "s q" reads like S.
TEST(ExitMeaning, TheStatusMeansWhatItMeansForTheRun) {
    const Case cases[] = {
        {{"X"}, 245, "Bad command line (\"Parameter Error!\")."},
        {{"S", "Q"}, 245, "Bad command line (\"Parameter Error!\")."},
        {{}, 0, "The run ended; its outcome is on the screen and on the drive."},
        {{"Q"}, 0, "The run ended; its outcome is on the screen and on the drive."},
        {{"c"}, 1, "Not enough memory for the transfer buffers or the drive records."},
        {{"S"}, 0, "The QUICK TEST passed without a bad block."},
        {{"s", "q"}, 0, "The QUICK TEST passed without a bad block."},
        {{"S", "C"}, 0, "The QUICK and COMPREHENSIVE TESTs passed without a bad block."},
        {{"S"}, 1, "The test found bad blocks."},
        {{"S", "C"}, 4, "The test failed: a drive command did not finish in time."},
        {{"S"}, 0x31, "The test failed: a pre-failure attribute at its threshold."},
        {{"S"}, 152, "The outcome could not be written to the drive."},
        {{"S"}, 153, "The test failed (another cause, or none could be found)."},
        {{"S", "Q"}, 240, "No drive answered at position 0 (primary master)."},
        {{"S", "Q"}, 241, "The drive at position 0 is not a ZORVALE drive."},
        {{"S", "c"}, 244, "The COMPREHENSIVE TEST was aborted with F10."},
        {{"S"}, 247, "Refused before any drive was touched: Windows, or not a text mode."},
        // A status the run never gives: said so, not guessed.
        {{}, 241, "TALQ gives no meaning to this status for this run."},
        {{"S"}, 2, "TALQ gives no meaning to this status for this run."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Meaning(c.status, c.words), c.meaning) << c.status;
    }
}

// Covers statuses without a meaning too, as their fallback line has to fit the same 70 columns.
TEST(ExitMeaning, EveryStatusOfEveryRunFitsTheBox) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {"Q"}, {"S"}, {"S", "C"}}) {
        for (int status = 0; status < 256; ++status) {
            EXPECT_LE(Meaning(status, words).size(), 70u) << status;
        }
    }
}

}  // namespace
