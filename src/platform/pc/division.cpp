// The 64-bit division helpers GCC calls on 32-bit x86.  The toolchain's
// own (libgcc) are built for later processors and begin with ENDBR32, an
// opcode a 486 does not know; these use only 486 instructions.

#include <cstdint>

namespace {

// A 64-bit dividend by a 32-bit divisor: two DIV instructions, high half
// first, so neither quotient overflows.
uint64_t DivideBy32(uint64_t dividend, uint32_t divisor, uint32_t* remainder) {
    const uint32_t high = static_cast<uint32_t>(dividend >> 32);
    const uint32_t low = static_cast<uint32_t>(dividend);
    const uint32_t quotientHigh = high / divisor;
    uint32_t quotientLow;
    uint32_t rest = high % divisor;
    asm("divl %[divisor]"
        : "=a"(quotientLow), "+d"(rest)
        : "a"(low), [divisor] "rm"(divisor)
        : "cc");
    *remainder = rest;
    return static_cast<uint64_t>(quotientHigh) << 32 | quotientLow;
}

uint64_t DivideUnsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    if (divisor >> 32 == 0) {
        uint32_t rest;
        // A zero divisor faults in the DIV, as the division it stands for would.
        const uint64_t quotient = DivideBy32(dividend, static_cast<uint32_t>(divisor), &rest);
        *remainder = rest;
        return quotient;
    }
    // A divisor of 2^32 or more leaves a quotient below 2^32: one bit at a
    // time, from the highest the quotient can have (the divisor shifted
    // that far still fits in 64 bits).
    uint64_t quotient = 0;
    uint64_t rest = dividend;
    const int shift = __builtin_clz(static_cast<uint32_t>(divisor >> 32));
    for (int bit = shift; bit >= 0; --bit) {
        const uint64_t part = divisor << bit;
        if (rest >= part) {
            rest -= part;
            quotient |= uint64_t{1} << bit;
        }
    }
    *remainder = rest;
    return quotient;
}

uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
    uint64_t rest;
    return DivideUnsigned(dividend, divisor, &rest);
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t rest;
    DivideUnsigned(dividend, divisor, &rest);
    return rest;
}

uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    uint64_t rest;
    const uint64_t quotient = DivideUnsigned(dividend, divisor, &rest);
    if (remainder != nullptr) *remainder = rest;
    return quotient;
}

// Truncating, as C++ divides: the quotient's sign from both operands, the
// remainder's from the dividend.
int64_t __divdi3(int64_t dividend, int64_t divisor) {
    uint64_t rest;
    const uint64_t quotient = DivideUnsigned(Magnitude(dividend), Magnitude(divisor), &rest);
    return static_cast<int64_t>((dividend < 0) != (divisor < 0) ? 0 - quotient : quotient);
}

int64_t __moddi3(int64_t dividend, int64_t divisor) {
    uint64_t rest;
    DivideUnsigned(Magnitude(dividend), Magnitude(divisor), &rest);
    return static_cast<int64_t>(dividend < 0 ? 0 - rest : rest);
}

}  // extern "C"
