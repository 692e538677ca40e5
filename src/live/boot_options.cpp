/*
 * Splits the kernel command line into words, cuts each word at its first equals sign and applies
 * the talq.* ones to a BootOptions that starts with its defaults. A value that cannot be used does
 * not stop the parse: it adds a line to `problems`, which DriveScreen later shows, and the option
 * keeps what it had.
 */
#include "live/boot_options.h"

#include <cctype>

namespace live {
namespace {

// The command line's words; a double-quoted part keeps its blanks, as the
// kernel reads it.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Quotes are dropped from the word but mark it as begun, so a pair with nothing
            // between them still counts as a word.
            any = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// talq.drives= keeps an empty place: it leaves that position empty.
std::vector<std::string> PlacesOf(const std::string& value) {
    // "A,,B" gives "A", "" and "B", and "A," gives "A" and "". An empty value gives no places at
    // all, which ChooseDrives takes as nothing asked. Blanks stay inside a place.
    std::vector<std::string> places;
    size_t start = 0;
    while (!value.empty()) {
        size_t comma = value.find(',', start);
        places.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return places;
}

// Unlike PlacesOf, blanks separate too and empty items vanish: "S, C" gives "S" and "C". The comma
// added to the end flushes the last item.
std::vector<std::string> ListOf(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    for (char c : value + ",") {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

bool ParseNumber(const std::string& text, uint64_t* number) {
    // Eighteen digits always fit in 64 bits, so stoull cannot throw. On failure `*number` is left
    // alone.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *number = std::stoull(text);
    return true;
}

void Apply(const std::string& key, const std::string& value, BootOptions* options) {
    if (key == "talq.medium") {
        if (value == "stick") options->medium = Medium::Stick;
        else if (value == "cd") options->medium = Medium::Cd;
        else if (value == "net") options->medium = Medium::Network;
        else options->problems.push_back("talq.medium=" + value + ": not stick, cd or net");
    } else if (key == "talq.stick") {
        size_t plus = value.find('+');
        BootMediumShape shape;
        // "2048+4096" gives start 2048 and size 4096. Both halves must parse before the local
        // shape is copied to the options, so a half-read value never gets there.
        if (plus != std::string::npos && ParseNumber(value.substr(0, plus), &shape.start) &&
            ParseNumber(value.substr(plus + 1), &shape.size)) {
            options->stickShape = shape;
        } else {
            options->problems.push_back("talq.stick=" + value + ": not START+SIZE");
        }
    } else if (key == "talq.drives") {
        options->drives = PlacesOf(value);
    } else if (key == "talq.args") {
        options->args = ListOf(value);
    } else if (key.rfind("talq.", 0) == 0) {
        options->problems.push_back(key + ": not a TALQ boot option");
    }
}

}  // namespace

BootOptions ParseBootOptions(const std::string& commandLine) {
    BootOptions options;
    for (const std::string& word : Words(commandLine)) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) {
            // A bare word gets an empty value: "talq.medium" alone is then reported as a problem,
            // while "quiet" is ignored.
            Apply(word, "", &options);
        } else {
            Apply(word.substr(0, equals), word.substr(equals + 1), &options);
        }
    }
    return options;
}

}  // namespace live
