// Host side of the code page seam: code page 932 as Japanese systems use it, so the portable
// scanners meet the same double-byte characters (trail bytes that look like '[', ']' or '\')
// here as on a Japanese Windows. Double-byte conversion goes through glibc's CP932 table.
#include "common/codepage.h"

#include <iconv.h>

#include <cstddef>

namespace {

constexpr WChar kDefaultWide = 0x30FB; // what 932 gives for bytes it cannot map
constexpr char kDefaultByte = '?';

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

struct LowerRange {
    WChar first;
    WChar last;
    WChar delta;
};

// Upper-case ranges that lower by a fixed offset (Latin-1, Greek, Cyrillic, fullwidth Latin).
constexpr LowerRange kLowerRanges[] = {
    {0x0041, 0x005A, 0x20}, {0x00C0, 0x00D6, 0x20}, {0x00D8, 0x00DE, 0x20}, {0x0391, 0x03A1, 0x20},
    {0x03A3, 0x03AB, 0x20}, {0x0400, 0x040F, 0x50}, {0x0410, 0x042F, 0x20}, {0xFF21, 0xFF3A, 0x20},
};

// Fullwidth Latin capitals 0x8260-0x8279 and small letters 0x8281-0x829A.
unsigned FoldDoubleByte(unsigned char lead, unsigned char trail) {
    unsigned code = (unsigned(lead) << 8) | trail;
    if (code >= 0x8260 && code <= 0x8279) code += 0x21;
    return code;
}

unsigned char FoldSingleByte(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 0x20) : b;
}

// One converter per call: conversions are rare (settings load and save) and this keeps the
// seam free of process-wide state.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one character; returns the bytes produced or -1.
    int Convert(const char* in, size_t inlen, char* out, size_t outcap) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return -1;
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t left = inlen;
        size_t room = outcap;
        if (iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            return -1;
        }
        return static_cast<int>(outcap - room);
    }

  private:
    iconv_t cd_;
};

} // namespace

const char* CpNextA(const char* p) {
    if (!*p) return p;
    if (IsLeadByte(static_cast<unsigned char>(p[0])) && p[1]) return p + 2;
    return p + 1;
}

const WChar* CpNextW(const WChar* p) {
    return *p ? p + 1 : p;
}

WChar CpLowerW(WChar c) {
    for (const LowerRange& r : kLowerRanges) {
        if (c >= r.first && c <= r.last) return static_cast<WChar>(c + r.delta);
    }
    return c;
}

char CpLowerA(char c) {
    return static_cast<char>(FoldSingleByte(static_cast<unsigned char>(c)));
}

bool CpEqualNoCaseA(const char* a, int alen, const char* b, int blen) {
    if (alen < 0 || blen < 0 || alen != blen) return false;
    int i = 0;
    while (i < alen) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(ca) && i + 1 < alen) {
            if (!IsLeadByte(cb)) return false;
            if (FoldDoubleByte(ca, static_cast<unsigned char>(a[i + 1])) !=
                FoldDoubleByte(cb, static_cast<unsigned char>(b[i + 1])))
                return false;
            i += 2;
            continue;
        }
        if (FoldSingleByte(ca) != FoldSingleByte(cb)) return false;
        ++i;
    }
    return true;
}

int CpToWide(const char* s, int len, WChar* out, int cap) {
    if (!s || len <= 0 || (out && cap <= 0)) return 0;
    Converter conv("UTF-16LE", "CP932");
    int count = 0;
    int i = 0;
    while (i < len) {
        auto b = static_cast<unsigned char>(s[i]);
        WChar unit;
        if (b < 0x80) {
            unit = b;
            i += 1;
        } else if (b >= 0xA1 && b <= 0xDF) {
            unit = static_cast<WChar>(0xFF61 + (b - 0xA1)); // halfwidth katakana
            i += 1;
        } else if (IsLeadByte(b) && i + 1 < len && s[i + 1]) {
            unsigned char pair[2];
            if (conv.Convert(s + i, 2, reinterpret_cast<char*>(pair), 2) == 2)
                unit = static_cast<WChar>(pair[0] | (pair[1] << 8));
            else
                unit = kDefaultWide;
            i += 2;
        } else {
            unit = kDefaultWide;
            i += 1;
        }
        if (out) {
            if (count >= cap) return 0;
            out[count] = unit;
        }
        ++count;
    }
    return count;
}

int CpFromWide(const WChar* s, int len, char* out, int cap) {
    if (!s || len <= 0 || (out && cap <= 0)) return 0;
    Converter conv("CP932", "UTF-16LE");
    int count = 0;
    for (int i = 0; i < len; ++i) {
        WChar c = s[i];
        char bytes[4];
        int n = 1;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            bytes[0] = static_cast<char>(0xA1 + (c - 0xFF61));
        } else {
            const unsigned char unit[2] = {static_cast<unsigned char>(c & 0xFF),
                                           static_cast<unsigned char>(c >> 8)};
            n = conv.Convert(reinterpret_cast<const char*>(unit), 2, bytes, sizeof bytes);
            if (n <= 0) {
                bytes[0] = kDefaultByte;
                n = 1;
            }
        }
        if (out) {
            if (count + n > cap) return 0;
            for (int k = 0; k < n; ++k)
                out[count + k] = bytes[k];
        }
        count += n;
    }
    return count;
}
