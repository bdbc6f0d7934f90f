#pragma once
// The decimal rule shared by the 8-bit and the UTF-16 parser: blanks and tabs skipped, an
// optional sign, digits up to the first other character, saturation instead of overflow.
#include <cstdint>

template <typename Char> int ParseDecimal(const Char* s) {
    if (!s) return 0;
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        const uint32_t digit = static_cast<uint32_t>(*s - '0');
        if ((limit - digit) / 10 < value) return negative ? INT32_MIN : INT32_MAX;
        value = value * 10 + digit;
    }
    return negative ? static_cast<int>(0u - value) : static_cast<int>(value);
}
