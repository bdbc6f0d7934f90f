#pragma once
// How the fuzz targets split their input: a reader that hands out the bytes front to back as
// the fields a target needs (big-endian words, zero once the input is used up, so every input
// is a complete case), and the check that stops the run on a wrong answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/wchar16.h"

inline void FuzzCheck(bool ok) {
    if (!ok) std::abort();
}

struct FuzzInput {
    const uint8_t* p;
    size_t n;

    uint8_t U8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint16_t U16() {
        const unsigned high = U8();
        return static_cast<uint16_t>((high << 8) | U8());
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | U8();
        return v;
    }
    uint64_t U64() { return (static_cast<uint64_t>(U32()) << 32) | U32(); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    intptr_t Ptr() { return static_cast<intptr_t>(U64()); }
    bool Bit() { return U8() & 1; }
    // The next `count` bytes (fewer when the input ends first).
    const uint8_t* Take(size_t count, size_t* got) {
        *got = count < n ? count : n;
        const uint8_t* at = p;
        p += *got;
        n -= *got;
        return at;
    }
    // UTF-16 text of up to `max` units (a length byte scaled to it, then two bytes a unit), with
    // its terminator; the units are whatever the input holds, terminators inside included.
    std::vector<WChar> Text(size_t max) {
        size_t len = static_cast<size_t>(U8()) * max / 255;
        std::vector<WChar> out;
        while (len-- && n >= 2) {
            out.push_back(static_cast<WChar>(p[0] | (p[1] << 8)));
            p += 2;
            n -= 2;
        }
        out.push_back(0);
        return out;
    }
    // As Text, ending at its first terminator: a C string.
    std::vector<WChar> String(size_t max) {
        std::vector<WChar> out = Text(max);
        size_t len = 0;
        while (out[len])
            ++len;
        out.resize(len + 1);
        return out;
    }
    // All that is left as UTF-16 units with a terminator.
    std::vector<WChar> RestUnits() {
        std::vector<WChar> out;
        for (; n >= 2; p += 2, n -= 2)
            out.push_back(static_cast<WChar>(p[0] | (p[1] << 8)));
        n = 0;
        out.push_back(0);
        return out;
    }
};
