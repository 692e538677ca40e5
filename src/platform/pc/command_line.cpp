#include "platform/pc/command_line.h"

namespace pc {
namespace {

const char kProgramName[] = "TALQ";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NamesKernelFile(const char* word) {
    size_t length = 0;
    for (; word[length] != '\0'; ++length) {
        if (word[length] == '/') return true;
    }
    const char suffix[] = ".elf";
    const size_t suffixLength = sizeof suffix - 1;
    if (length < suffixLength) return false;
    for (size_t i = 0; i < suffixLength; ++i) {
        if (Lower(word[length - suffixLength + i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

void SplitCommandLine(const char* commandLine, Arguments* out) {
    *out = Arguments{};
    size_t used = 0;
    for (const char* c = kProgramName; *c != '\0'; ++c) out->text[used++] = *c;
    out->text[used++] = '\0';
    out->argv[out->argc++] = out->text;

    const char* p = commandLine != nullptr ? commandLine : "";
    bool first = true;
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
        if (first && NamesKernelFile(word)) {
            used = static_cast<size_t>(word - out->text);  // reuse its room
        } else if (out->argc < kMaxArguments) {
            out->argv[out->argc++] = word;
        }
        first = false;
    }
    out->argv[out->argc] = nullptr;
}

}  // namespace pc
