// The number parsers and string scanners against plain reference rules, on arbitrary bytes.
// fuzz-max-len: 65535 (the scanners read settings and rule texts below 64 KiB)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/codepage.h"
#include "common/ini_text.h"
#include "common/strutil.h"
#include "tests/fuzz_input.h"

namespace {

using WString = std::basic_string<WChar>;

// The decimal rule in 64-bit arithmetic: the value may pass the limit by one digit before it is
// tested, which 64 bits hold with room to spare. For "-2147483649" the last digit takes v past
// 2147483648 and the result is -2147483648. s must not be null.
template <typename Char> int64_t ReferenceDec(const Char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    const bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > limit) return negative ? -limit : limit;
    }
    return negative ? -v : v;
}

// Reads at most eight digits, so the value fits 32 bits without saturation: "0x123456789" gives
// 0x12345678 and the 9 is left unread.
uint32_t ReferenceHex(const char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    // s[1] is read only after s[0] proved to be '0', so an empty string is not read past its
    // terminator. A bare "0x" gives 0.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i, ++s) {
        const char c = *s;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    return static_cast<uint32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The string seen through s ends at the first zero byte of the input, so len below can be
    // smaller than size.
    const char* s = bytes.c_str();
    WString wide;
    for (char c : bytes)
        wide.push_back(static_cast<WChar>(static_cast<unsigned char>(c)));
    // Pairs of bytes as UTF-16 units, for the UTF-16 scanners.
    WString units;
    // Low byte first, so 0x41 0x00 becomes 'A'. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<WChar>(data[i] | (data[i + 1] << 8)));

    FuzzCheck(ParseDecA(s) == ReferenceDec(s));
    FuzzCheck(ParseDecW(wide.c_str()) == ReferenceDec(wide.c_str()));
    FuzzCheck(ParseHexA(s) == ReferenceHex(s));

    const int len = static_cast<int>(std::char_traits<char>::length(s));
    const int namePos = GetFileNamePosA(s);
    FuzzCheck(namePos >= 0 && namePos <= len);
    const int wlen = StringLengthW(units.c_str());
    const int wNamePos = GetFileNamePosW(units.c_str());
    FuzzCheck(wNamePos >= 0 && wNamePos <= wlen);
    const int ext = GetExtensionPosW(units.c_str());
    // A result of 0 passes without a dot; any other position must hold one.
    FuzzCheck(ext >= 0 && ext <= wlen && (ext == 0 || units[ext] == '.'));

    // Comparisons are symmetric in their sign and equal for equal strings.
    const size_t half = size / 2;
    // Each half is cut again at its first zero byte, so either string may be empty.
    const std::string a = bytes.substr(0, half).c_str();
    const std::string b = bytes.substr(half).c_str();
    const int ab = CompareNoCaseA(a.c_str(), b.c_str());
    const int ba = CompareNoCaseA(b.c_str(), a.c_str());
    FuzzCheck((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0));
    FuzzCheck(CompareNoCaseA(a.c_str(), a.c_str()) == 0);
    FuzzCheck(CompareNoCaseW(units.c_str(), units.c_str()) == 0);
    FuzzCheck(CompareStringNW(units.c_str(), units.c_str(), wlen + 1) == 0);

    WChar copy[16];
    const int copied = CopyStringN(copy, units.c_str(), 16);
    // Of 16 units one is for the terminator, which leaves 15 at most.
    FuzzCheck(copied >= 0 && copied <= 15 && copied <= wlen);

    // The code page: stepping stays inside the string; conversion counts hold.
    for (const char* p = s; *p;) {
        const char* next = CpNextA(p);
        // Each step must move forward, or this loop would not end, and a lead byte just before the
        // terminator must not carry the step beyond it.
        FuzzCheck(next > p && next <= s + len);
        p = next;
    }
    if (len > 0) {
        // A null buffer asks for the count. A double-byte character becomes one unit, so the count
        // can be below len but not above it.
        const int need = CpToWide(s, len, nullptr, 0);
        FuzzCheck(need > 0 && need <= len);
        WString out(static_cast<size_t>(need), 0);
        FuzzCheck(CpToWide(s, len, out.data(), need) == need);
        // One unit short must give 0, not a partial count. With need 1 the size would be 0, which
        // asks for the count instead, so that case is left out.
        if (need > 1) FuzzCheck(CpToWide(s, len, out.data(), need - 1) == 0);
        const int back = CpFromWide(out.c_str(), need, nullptr, 0);
        // A unit becomes one or two bytes in the code page, hence the factor 2.
        FuzzCheck(back > 0 && back <= 2 * need);
        std::string narrow(static_cast<size_t>(back), '\0');
        FuzzCheck(CpFromWide(out.c_str(), need, narrow.data(), back) == back);
    }
    if (wlen > 0) {
        const int need = CpFromWide(units.c_str(), wlen, nullptr, 0);
        FuzzCheck(need >= wlen && need <= 2 * wlen);
    }
    return 0;
}
