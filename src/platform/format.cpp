/*
 * Formats printf-style text into a bounded buffer. FormatV walks the format once, gathers the
 * flags, width, precision and length of each directive, fetches its argument and passes it to
 * EmitNumber or EmitText. These write through a Sink, which drops what does not fit but goes on
 * counting, so the full length is known at the end. The argument list is read strictly in order,
 * with a '*' width or precision taken before the value it applies to.
 */
#include "platform/format.h"

#include <cstdint>

namespace platform {
namespace {

// Appends to a bounded buffer while counting the full length.
class Sink {
public:
    // With a size of 0 nothing is written at all, so `out` may then be null.
    Sink(char* out, size_t size) : out_(out), size_(size) {}
    void Put(char c) {
        // Keeps one byte free for the terminator. With size 4, "hello" stores "hel", Finish puts
        // the NUL at index 3 and returns 5.
        if (size_ != 0 && length_ + 1 < size_) out_[length_] = c;
        ++length_;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    int Finish() {
        if (size_ != 0) out_[length_ + 1 < size_ ? length_ : size_ - 1] = '\0';
        return static_cast<int>(length_);
    }

private:
    char* out_;
    size_t size_;
    size_t length_ = 0;
};

struct Directive {
    bool leftAlign = false;
    bool zeroPad = false;
    int width = 0;
    int precision = -1;  // -1: none given
};

int TextLength(const char* text, int precision) {
    // The precision is tested before the next character is read on, so at most `precision`
    // characters are counted and a longer string is cut.
    int n = 0;
    while (text[n] != '\0' && (precision < 0 || n < precision)) ++n;
    return n;
}

// Pads with spaces only, so the '0' flag has no effect on text. The length is passed in, which
// lets %c emit a NUL character as well.
void EmitText(Sink& sink, const Directive& directive, const char* text, int length) {
    int pad = directive.width > length ? directive.width - length : 0;
    if (!directive.leftAlign) sink.Repeat(' ', pad);
    for (int i = 0; i < length; ++i) sink.Put(text[i]);
    if (directive.leftAlign) sink.Repeat(' ', pad);
}

void EmitNumber(Sink& sink, const Directive& directive, uint32_t magnitude, bool negative,
                unsigned base, bool upper) {
    const char* digitsOf = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits are produced lowest first and printed backwards. A 32-bit value needs at most 10 of
    // them in the bases used here.
    char digits[16];
    int count = 0;
    while (magnitude != 0) {
        digits[count++] = digitsOf[magnitude % base];
        magnitude /= base;
    }
    // C rules: precision gives the minimum digit count, and precision 0 of
    // the value 0 prints no digit at all.
    int minimumDigits = directive.precision >= 0 ? directive.precision : 1;
    int zeros = minimumDigits > count ? minimumDigits - count : 0;
    int body = count + zeros + (negative ? 1 : 0);
    int pad = directive.width > body ? directive.width - body : 0;
    // Zero padding gives way to '-' and to a given precision. The padding moves into `zeros` so
    // that it follows the sign: "%05d" of -42 gives "-0042", while "%5.3d" of 7 gives two spaces
    // and "007".
    bool padWithZeros = directive.zeroPad && !directive.leftAlign && directive.precision < 0;
    if (padWithZeros) {
        zeros += pad;
        pad = 0;
    }
    if (!directive.leftAlign) sink.Repeat(' ', pad);
    if (negative) sink.Put('-');
    sink.Repeat('0', zeros);
    while (count > 0) sink.Put(digits[--count]);
    if (directive.leftAlign) sink.Repeat(' ', pad);
}

// Both parameters are references, so the caller's position and argument list move on. Without any
// digit the result is 0, which makes "%.s" print nothing.
int ReadCount(const char*& p, va_list& args) {
    if (*p == '*') {
        ++p;
        return va_arg(args, int);
    }
    int value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return value;
}

}  // namespace

int FormatV(char* out, size_t size, const char* format, va_list argsIn) {
    va_list args;
    // Works on a copy because ReadCount needs a real va_list to refer to: where that type is an
    // array, the parameter has decayed to a pointer.
    va_copy(args, argsIn);
    Sink sink(out, size);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            sink.Put(*p);
            continue;
        }
        ++p;
        Directive directive;
        for (;; ++p) {
            if (*p == '-') directive.leftAlign = true;
            else if (*p == '0') directive.zeroPad = true;
            else break;
        }
        directive.width = ReadCount(p, args);
        // A negative width from '*' means left alignment, as in C: -6 acts as the flag '-' with
        // width 6.
        if (directive.width < 0) {
            directive.leftAlign = true;
            directive.width = -directive.width;
        }
        if (*p == '.') {
            ++p;
            directive.precision = ReadCount(p, args);
            if (directive.precision < 0) directive.precision = -1;
        }
        int shortness = 0;  // 1: h, 2: hh
        // An 'l' is skipped without effect, as integers are read as 32 bits either way.
        while (*p == 'h' || *p == 'l') {
            if (*p == 'h') ++shortness;
            ++p;
        }
        switch (*p) {
        case 'd':
        case 'i': {
            int32_t value = va_arg(args, int32_t);
            // Short types arrive promoted to int, so the value is narrowed only after it is
            // fetched. "%hhd" of 255 prints -1.
            if (shortness == 1) value = static_cast<int16_t>(value);
            if (shortness >= 2) value = static_cast<int8_t>(value);
            bool negative = value < 0;
            // Negating in unsigned arithmetic also holds for the lowest value, -2147483648, whose
            // magnitude does not fit in int32_t.
            uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value)
                                          : static_cast<uint32_t>(value);
            EmitNumber(sink, directive, magnitude, negative, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t value = va_arg(args, uint32_t);
            if (shortness == 1) value = static_cast<uint16_t>(value);
            if (shortness >= 2) value = static_cast<uint8_t>(value);
            EmitNumber(sink, directive, value, false, *p == 'u' ? 10 : 16, *p == 'X');
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            EmitText(sink, directive, &c, 1);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) text = "(null)";
            EmitText(sink, directive, text, TextLength(text, directive.precision));
            break;
        }
        case '%':
            sink.Put('%');
            break;
        // The step back makes the loop's own ++p land on the terminator again instead of running
        // past it.
        case '\0':
            --p;  // a lone '%' at the end prints nothing
            break;
        default:  // unknown directive: shown as written
            sink.Put('%');
            sink.Put(*p);
            break;
        }
    }
    va_end(args);
    return sink.Finish();
}

int Format(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = FormatV(out, size, format, args);
    va_end(args);
    return length;
}

}  // namespace platform
