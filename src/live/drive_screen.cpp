/*
 * Lays out the drive choice and the boot options as plain text. It writes nothing itself, so main
 * can send the same text to the console and to a file on the stick.
 */
#include "live/drive_screen.h"

namespace live {
namespace {

std::string ArgsText(const std::vector<std::string>& args) {
    if (args.empty()) return "(interactive)";
    std::string text;
    // The blank goes before an argument once there is text, so "S" and "C" give "S C".
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

}  // namespace

std::string DriveScreen(const DriveChoice& choice, const BootOptions& options) {
    std::string text = "TALQ live: the drives TALQ will test\r\n\r\n";
    for (int position = 0; position < kPositions; ++position) {
        const auto& disk = choice.positions[position];
        // An empty position is still listed, with a dash.
        text += "  Position " + std::to_string(position) + ": " +
                (disk ? Describe(*disk) : std::string("-")) + "\r\n";
    }
    if (!choice.leftOut.empty()) text += "\r\nLeft out:\r\n";
    for (const LeftOut& left : choice.leftOut) {
        text += "  " + left.what + "\r\n      " + left.reason + "\r\n";
    }
    for (const std::string& problem : options.problems) text += "\r\nIgnored: " + problem + "\r\n";
    text += "\r\nRun: talq " + ArgsText(options.args) + "\r\n";
    return text;
}

}  // namespace live
