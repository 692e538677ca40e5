#include "platform/pc/command_line.h"

namespace pc {
namespace {

const char kProgramName[] = "TALQ";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != *prefix) return false;
    }
    return true;
}

}  // namespace

bool LoaderPutsKernelFileFirst(const char* loaderName) {
    // GRUB 2 names itself "GRUB <version>" (GRUB Legacy "GNU GRUB 0.97").
    return loaderName == nullptr || !StartsWith(loaderName, "GRUB ");
}

void SplitCommandLine(const char* commandLine, bool kernelFileFirst, Arguments* out) {
    *out = Arguments{};
    size_t used = 0;
    for (const char* c = kProgramName; *c != '\0'; ++c) out->text[used++] = *c;
    out->text[used++] = '\0';
    out->argv[out->argc++] = out->text;

    const char* p = commandLine != nullptr ? commandLine : "";
    bool first = kernelFileFirst;
    while (true) {
        while (IsBlank(*p)) ++p;
        if (*p == '\0') break;
        char* word = out->text + used;
        while (*p != '\0' && !IsBlank(*p)) {
            // Keep one byte for the NUL; a word cut by the buffer's end still ends properly.
            if (used + 1 < kCommandLineBytes) out->text[used++] = *p;
            ++p;
        }
        if (used >= kCommandLineBytes) break;
        out->text[used++] = '\0';
        if (word[0] == '\0') break;  // buffer exhausted
        if (first) {
            used = static_cast<size_t>(word - out->text);  // reuse its room
        } else if (out->argc < kMaxArguments) {
            out->argv[out->argc++] = word;
        }
        first = false;
    }
    out->argv[out->argc] = nullptr;
}

}  // namespace pc
