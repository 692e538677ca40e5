// What the compiler expects from a C and C++ run-time that is not there:
// the mem*/str* functions (GCC emits calls to them on its own), static
// destructor registration, pure virtual calls, and operator new/delete over
// the fixed heap.

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/pc/pc_backend.h"
#include "platform/pc/ports.h"
#include "platform/pc/serial.h"
#include "platform/platform.h"

extern "C" {

// Four bytes a store: the program clears small fields before every drive
// command, and under emulation each pass of a byte loop costs as much as a
// whole group of stores.  The 486 and later take unaligned stores.
using Word [[gnu::may_alias, gnu::aligned(1)]] = uint32_t;

void* memset(void* dest, int value, size_t count) {
    auto* d = static_cast<uint8_t*>(dest);
    const uint32_t fill = 0x01010101u * static_cast<uint8_t>(value);
    for (; count >= 16; count -= 16, d += 16) {
        reinterpret_cast<Word*>(d)[0] = fill;
        reinterpret_cast<Word*>(d)[1] = fill;
        reinterpret_cast<Word*>(d)[2] = fill;
        reinterpret_cast<Word*>(d)[3] = fill;
    }
    for (; count >= 4; count -= 4, d += 4) *reinterpret_cast<Word*>(d) = fill;
    while (count-- > 0) *d++ = static_cast<uint8_t>(value);
    return dest;
}

void* memcpy(void* dest, const void* src, size_t count) {
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    while (count-- > 0) *d++ = *s++;
    return dest;
}

void* memmove(void* dest, const void* src, size_t count) {
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    if (d < s) {
        while (count-- > 0) *d++ = *s++;
    } else {
        while (count-- > 0) d[count] = s[count];
    }
    return dest;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* where, int value, size_t count) {
    const auto* p = static_cast<const uint8_t*>(where);
    for (size_t i = 0; i < count; ++i) {
        if (p[i] == static_cast<uint8_t>(value)) return const_cast<uint8_t*>(p + i);
    }
    return nullptr;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

size_t strnlen(const char* text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

int strncmp(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto x = static_cast<uint8_t>(a[i]);
        const auto y = static_cast<uint8_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) break;
    }
    return 0;
}

int strcmp(const char* a, const char* b) { return strncmp(a, b, SIZE_MAX); }

char* strcpy(char* dest, const char* src) {
    char* d = dest;
    while ((*d++ = *src++) != '\0') {
    }
    return dest;
}

char* strncpy(char* dest, const char* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i] != '\0'; ++i) dest[i] = src[i];
    for (; i < count; ++i) dest[i] = '\0';
    return dest;
}

char* strcat(char* dest, const char* src) {
    strcpy(dest + strlen(dest), src);
    return dest;
}

char* strncat(char* dest, const char* src, size_t count) {
    char* d = dest + strlen(dest);
    size_t i = 0;
    for (; i < count && src[i] != '\0'; ++i) d[i] = src[i];
    d[i] = '\0';
    return dest;
}

char* strchr(const char* text, int c) {
    for (;; ++text) {
        if (*text == static_cast<char>(c)) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

char* strrchr(const char* text, int c) {
    const char* found = nullptr;
    for (;; ++text) {
        if (*text == static_cast<char>(c)) found = text;
        if (*text == '\0') return const_cast<char*>(found);
    }
}

char* strstr(const char* text, const char* part) {
    const size_t length = strlen(part);
    for (; *text != '\0'; ++text) {
        if (strncmp(text, part, length) == 0) return const_cast<char*>(text);
    }
    return length == 0 ? const_cast<char*>(text) : nullptr;
}

// Static destructors, registered by the compiler as objects are built.
void* __dso_handle = nullptr;

namespace {
struct ExitHandler {
    void (*function)(void*);
    void* argument;
};
constexpr int kMaxExitHandlers = 32;
ExitHandler exitHandlers[kMaxExitHandlers];
int exitHandlerCount = 0;
}  // namespace

int __cxa_atexit(void (*function)(void*), void* argument, void*) {
    if (exitHandlerCount == kMaxExitHandlers) return -1;
    exitHandlers[exitHandlerCount++] = {function, argument};
    return 0;
}

[[noreturn]] void __cxa_pure_virtual() {
    pc::serial::Line("pure virtual call");
    pc::HaltForever();
}

}  // extern "C"

namespace pc {

void RunExitHandlers() {
    // Taking each handler off first means one that exits again cannot loop.
    while (exitHandlerCount > 0) {
        const ExitHandler handler = exitHandlers[--exitHandlerCount];
        handler.function(handler.argument);
    }
}

}  // namespace pc

namespace {
// The system allocates through the DOS service; this covers the language's
// own uses.  Without exceptions a failed new cannot be reported: it stops.
void* HeapNew(size_t bytes) {
    void* block = platform::DosAllocate(bytes);
    if (block == nullptr) {
        pc::serial::Line("operator new: out of memory (%u bytes)", static_cast<unsigned>(bytes));
        pc::HaltForever();
    }
    return block;
}
}  // namespace

void* operator new(size_t bytes) { return HeapNew(bytes); }
void* operator new[](size_t bytes) { return HeapNew(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return platform::DosAllocate(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return platform::DosAllocate(bytes); }
void operator delete(void* block) noexcept { if (block) platform::DosRelease(block); }
void operator delete[](void* block) noexcept { if (block) platform::DosRelease(block); }
void operator delete(void* block, size_t) noexcept { if (block) platform::DosRelease(block); }
void operator delete[](void* block, size_t) noexcept { if (block) platform::DosRelease(block); }
