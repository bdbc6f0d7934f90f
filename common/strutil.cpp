// Bounded copies, path positions, comparisons and the UTF-16 decimal parser.
#include "common/strutil.h"

#include "common/codepage.h"
#include "common/parse_dec.h"

namespace {

// Copies, measures, compares and formats zero-terminated UTF-16 and 8-bit text. The two file-name
// functions share one template, which steps through the NextChar overloads so that both kinds of
// text follow the same rule. Comparison without case comes in two kinds: the class-name functions
// fold ASCII letters only and take explicit lengths, while the CompareNoCase pair lowers through
// the code page functions.
template <typename Char> bool IsPathSeparator(Char c) {
    return c == '\\' || c == '/' || c == ':';
}

const WChar* NextChar(const WChar* p) {
    return CpNextW(p);
}
const char* NextChar(const char* p) {
    return CpNextA(p);
}

// Index just past the last separator. Stepping by characters keeps a trail byte 0x5C from
// passing for a backslash in 8-bit text.
template <typename Char> int FileNamePos(const Char* path) {
    if (!path) return 0;
    int pos = 0;
    for (const Char* p = path; *p; p = NextChar(p)) {
        // In "C:\dir\a.exe" the last separator is at 6, which gives 7. A trailing separator gives
        // the index of the terminator.
        if (IsPathSeparator(*p)) pos = static_cast<int>(p - path) + 1;
    }
    return pos;
}

WChar LowerAscii(WChar c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<WChar>(c + ('a' - 'A')) : c;
}

bool SameAsciiNoCase(const WChar* a, const WChar* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

} // namespace

// At most size - 1 units are copied: "abcdefgh" with a size of 5 leaves "abcd" and returns 4.
int CopyStringN(WChar* dst, const WChar* src, int size) {
    // Nothing at all is written for an empty source: callers append pieces behind a
    // terminator that is already in place.
    if (!dst || !src || size < 2 || !*src) return 0;
    int n = 0;
    while (n < size - 1 && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
    return n;
}

int GetFileNamePosW(const WChar* path) {
    return FileNamePos(path);
}

int GetFileNamePosA(const char* path) {
    return FileNamePos(path);
}

// A dot in a folder name counts too: "dir.x\file" gives 3. The result 0 stands for no dot as well
// as for a leading one.
int GetExtensionPosW(const WChar* s) {
    if (!s) return 0;
    int pos = 0;
    for (int i = 0; s[i]; ++i) {
        if (s[i] == '.') pos = i;
    }
    return pos;
}

int CompareStringNW(const WChar* a, const WChar* b, int n) {
    // Null equals only null and sorts before any string.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        // The units are equal here, so both strings have ended; going on would read past the
        // terminators.
        if (!a[i]) return 0;
    }
    return 0;
}

int ParseDecW(const WChar* s) {
    return ParseDecimal(s);
}

int FormatDecW(int32_t value, WChar* out) {
    WChar digits[kDecCapacity];
    int nd = 0;
    // The negation is done unsigned because the lowest value has no positive int32_t counterpart:
    // -2147483648 becomes 2147483648.
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs at least once so that 0 gives one digit. Digits come lowest first and are
    // reversed below.
    do {
        digits[nd++] = static_cast<WChar>(KW('0') + v % 10);
        v /= 10;
    } while (v);
    int n = 0;
    if (value < 0) out[n++] = KW('-');
    while (nd)
        out[n++] = digits[--nd];
    out[n] = 0;
    return n;
}

int FormatStemDecW(WChar* out, int cap, const WChar* stem, int32_t value) {
    WChar dec[kDecCapacity];
    const int nd = FormatDecW(value, dec);
    const int stemLen = StringLengthW(stem);
    // The cap must exceed the text by one for the terminator: "n " with 0 needs 4. Testing before
    // the first write leaves out untouched on refusal.
    if (!out || cap <= stemLen + nd) return 0;
    int n = 0;
    for (int i = 0; i < stemLen; ++i)
        out[n++] = stem[i];
    for (int i = 0; i < nd; ++i)
        out[n++] = dec[i];
    out[n] = 0;
    return n;
}

// The comparison ends with the shorter string, so "Edit" and "EDITOR" give 0, and so does an empty
// or null string against anything.
int CompareNoCaseW(const WChar* a, const WChar* b) {
    if (!a || !b) return 0;
    for (; *a && *b; ++a, ++b) {
        const WChar la = CpLowerW(*a);
        const WChar lb = CpLowerW(*b);
        if (la != lb) return static_cast<int>(la) - static_cast<int>(lb);
    }
    return 0;
}

int CompareNoCaseA(const char* a, const char* b) {
    if (!a || !b) return 0;
    while (*a && *b) {
        const char* na = CpNextA(a);
        const char* nb = CpNextA(b);
        if (na - a == 1 && nb - b == 1) {
            const auto la = static_cast<unsigned char>(CpLowerA(*a));
            const auto lb = static_cast<unsigned char>(CpLowerA(*b));
            if (la != lb) return static_cast<int>(la) - static_cast<int>(lb);
        } else {
            // A double-byte character is compared as it stands: lowering its trail byte on its
            // own would fold two different characters together.
            for (int i = 0; i < 2; ++i) {
                const auto ca = static_cast<unsigned char>(a[i]);
                const auto cb = static_cast<unsigned char>(b[i]);
                if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
                if (!ca) return 0;
            }
        }
        a = na;
        b = nb;
    }
    return 0;
}

int StringLengthW(const WChar* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

bool ClassNameEqualW(const WChar* a, int alen, const WChar* b, int blen) {
    if (alen < 0) alen = 0;
    if (blen < 0) blen = 0;
    // Names of length 0 may come with null pointers, so the pointers matter only when there are
    // units to compare.
    return alen == blen && (alen == 0 || (a && b && SameAsciiNoCase(a, b, alen)));
}

bool ClassNameStartsW(const WChar* s, int len, const WChar* prefix, int plen) {
    if (plen <= 0) return true;
    // The length is tested before the units, so s is not read beyond len.
    return s && prefix && len >= plen && SameAsciiNoCase(s, prefix, plen);
}
