// Reader and writer of the settings text. Every lookup walks the block from its start; names
// and values are scanned by characters of the ANSI code page, so a trail byte that happens to
// equal ']' or '\' is never taken for a delimiter.
#include "common/ini_text.h"

#include <cstring>

#include "common/codepage.h"
#include "common/heap.h"
#include "common/parse_dec.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One character on. CR and LF are never trail bytes of a valid character: a stray lead byte
// before them must not pull the next line into this one.
char* Next(char* p) {
    char* q = const_cast<char*>(CpNextA(p));
    if (q == p + 2 && (p[1] == '\r' || p[1] == '\n')) return p + 1;
    return q;
}

char* SkipBlanks(char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

// The CR, LF or NUL that ends the line p is on.
char* LineEnd(char* p) {
    while (*p && !IsLineBreak(*p))
        p = Next(p);
    return p;
}

// The start of the next line: past the line end, one CR and then one LF.
char* NextLine(char* p) {
    p = LineEnd(p);
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
    return p;
}

// The ']' that closes the header starting at p ('['), or null when the line has none and so
// is no header.
char* HeaderEnd(char* p) {
    char* q = p + 1;
    while (*q && *q != ']' && !IsLineBreak(*q))
        q = Next(q);
    return *q == ']' ? q : nullptr;
}

bool IsHeader(char* p) {
    return *p == '[' && HeaderEnd(p);
}

bool HasLineBreak(const char* s) {
    for (; *s; ++s) {
        if (IsLineBreak(*s)) return true;
    }
    return false;
}

int NameLength(const char* s) {
    return static_cast<int>(std::strlen(s));
}

// The key walk of a section. On success also reports where the key's line starts (after the
// preceding line end, before its leading blanks).
char* FindKeyLine(const char* key, char** cursor, char** lineStart) {
    if (!key || !cursor || !*cursor) return nullptr;
    const int keyLen = NameLength(key);
    char* p = *cursor;
    for (;;) {
        char* line = p;
        while (IsLineBreak(*p))
            ++p;
        char* first = p;
        p = SkipBlanks(p);
        if (!*p || IsHeader(p)) {
            // New keys go here: behind the section's last non-empty line.
            *cursor = line;
            return nullptr;
        }
        if (*p != '#' && *p != ';' && *p != '!') {
            char* name = p;
            while (*p && *p != '=' && !IsLineBreak(*p))
                p = Next(p);
            if (*p == '=' && p - name == keyLen && CpEqualNoCaseA(name, keyLen, key, keyLen)) {
                char* value = p + 1;
                *cursor = NextLine(value);
                if (lineStart) *lineStart = first;
                return value;
            }
        }
        p = NextLine(p);
    }
}

char* FindValue(const char* section, const char* key, const char* text) {
    if (!section || !key || !text) return nullptr;
    char* cursor = const_cast<char*>(SkipUtf8Mark(text));
    if (!IniFindSection(section, &cursor)) return nullptr;
    return IniFindKey(key, &cursor);
}

// Appends helpers for building a new block of known size.
char* Put(char* dst, const char* src, size_t n) {
    if (n) std::memcpy(dst, src, n);
    return dst + n;
}

char* PutStr(char* dst, const char* s) {
    return Put(dst, s, std::strlen(s));
}

// The line "key=value" with its CR LF; the value takes `len` bytes in the code page.
char* PutEntry(char* w, const char* key, size_t keyLen, const WChar* value, int wlen, size_t len) {
    w = Put(w, key, keyLen);
    *w++ = '=';
    if (len) CpFromWide(value, wlen, w, static_cast<int>(len));
    return PutStr(w + len, "\r\n");
}

} // namespace

TextFault CheckTextBytes(const char* bytes, size_t size, size_t limit) {
    if (size >= limit) return TextTooLarge;
    if (size >= 2 &&
        ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return TextUtf16;
    const void* zero = size ? std::memchr(bytes, 0, size) : nullptr;
    if (!zero) return TextFine;
    // UTF-16 text without a mark: a zero in the first character of a text that is mostly
    // ASCII.
    return size >= 2 && (bytes[0] == 0 || bytes[1] == 0) ? TextUtf16 : TextNul;
}

const char* SkipUtf8Mark(const char* text) {
    if (text && std::strncmp(text, kUtf8Mark, 3) == 0) return text + 3;
    return text;
}

int ParseDecA(const char* s) {
    return ParseDecimal(s);
}

uint32_t ParseHexA(const char* s) {
    if (!s) return 0;
    while (IsBlank(*s))
        ++s;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i, ++s) {
        const int d = HexDigit(*s);
        if (d < 0) break;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}

IniText IniFromBytes(const char* bytes, size_t size) {
    if (!bytes && size) return nullptr;
    char* text = static_cast<char*>(HeapAllocBytes(size + 1));
    if (!text) return nullptr;
    if (size) std::memcpy(text, bytes, size);
    text[size] = 0;
    return text;
}

void IniFree(IniText text) {
    if (text) HeapFreeBytes(text);
}

char* IniFindSection(const char* section, char** cursor) {
    if (!section || !cursor || !*cursor) return nullptr;
    const int len = NameLength(section);
    char* p = *cursor;
    while (*p) {
        while (IsLineBreak(*p))
            ++p;
        p = SkipBlanks(p);
        char* q = *p == '[' ? HeaderEnd(p) : nullptr;
        if (q) {
            char* name = p + 1;
            if (q - name == len && CpEqualNoCaseA(name, len, section, len)) {
                *cursor = NextLine(q + 1);
                return *cursor;
            }
        }
        p = NextLine(p);
    }
    *cursor = p;
    return nullptr;
}

char* IniFindKey(const char* key, char** cursor) {
    return FindKeyLine(key, cursor, nullptr);
}

int IniGetString(const char* section, const char* key, const WChar* def, WChar* out, int cap,
                 const char* text) {
    char* value = FindValue(section, key, text);
    if (!value) {
        if (def && out && cap > 0) {
            int n = 0;
            while (n < cap - 1 && def[n]) {
                out[n] = def[n];
                ++n;
            }
            out[n] = 0;
        }
        return 0;
    }
    const int len = static_cast<int>(LineEnd(value) - value);
    if (!out) return len;
    if (cap <= 0) return 0;
    int count = 0;
    if (len > 0) {
        const int needed = CpToWide(value, len, nullptr, 0);
        if (needed > 0 && needed <= cap - 1) count = CpToWide(value, len, out, cap - 1);
    }
    out[count] = 0;
    return count;
}

int IniGetInt(const char* section, const char* key, int def, const char* text) {
    const char* value = FindValue(section, key, text);
    return value ? ParseDecA(value) : def;
}

uint32_t IniGetHex(const char* section, const char* key, uint32_t def, const char* text) {
    const char* value = FindValue(section, key, text);
    return value ? ParseHexA(value) : def;
}

int IniGetHexList(const char* section, const char* key, const uint32_t* defs, uint32_t* out,
                  int count, const char* text) {
    char* p = FindValue(section, key, text);
    if (!p) {
        if (defs && out) {
            for (int i = 0; i < count; ++i)
                out[i] = defs[i];
        }
        return 0;
    }
    if (out && count >= 1) out[0] = ParseHexA(p);
    int n = 1;
    while (n < count) {
        // The blanks the parser skipped do not count as a token of their own.
        p = SkipBlanks(p);
        while (IsAsciiAlnum(*p))
            ++p;
        while (*p && !IsLineBreak(*p) && !IsAsciiAlnum(*p))
            p = Next(p);
        if (!*p || IsLineBreak(*p)) break;
        if (out) out[n] = ParseHexA(p);
        ++n;
    }
    if (defs && out) {
        for (int i = n; i < count; ++i)
            out[i] = defs[i];
    }
    return n;
}

IniText IniSetString(const char* section, const char* key, const WChar* value, IniText text) {
    IniText base = text;
    if (!base) {
        base = static_cast<char*>(HeapAllocZero(4));
        if (!base) return nullptr;
    }
    // A name with a line break could never be found again and would split the file into
    // lines of its own: nothing is written.
    if (!section || !key || HasLineBreak(section) || HasLineBreak(key)) return base;

    // A line break would end the value early and turn the rest into lines of their own.
    int wlen = 0;
    if (value) {
        while (value[wlen] && value[wlen] != '\r' && value[wlen] != '\n')
            ++wlen;
    }
    const size_t a = wlen ? static_cast<size_t>(CpFromWide(value, wlen, nullptr, 0)) : 0;
    const size_t textLen = std::strlen(base);
    const size_t keyLen = std::strlen(key);

    char* block = nullptr;
    char* w = nullptr;
    char* cursor = const_cast<char*>(SkipUtf8Mark(base));
    // A text that holds only the mark is empty: the new section starts right behind it.
    const size_t markLen = static_cast<size_t>(cursor - base);
    if (IniFindSection(section, &cursor)) {
        char* old = IniFindKey(key, &cursor);
        if (old) {
            char* end = LineEnd(old);
            const size_t oldLen = static_cast<size_t>(end - old);
            if (a <= oldLen) {
                if (a) CpFromWide(value, wlen, old, static_cast<int>(a));
                std::memmove(old + a, end, std::strlen(end) + 1);
                return base;
            }
            block = static_cast<char*>(HeapAllocBytes(textLen + a - oldLen + 1));
            if (!block) goto fail;
            w = Put(block, base, static_cast<size_t>(old - base));
            if (a) CpFromWide(value, wlen, w, static_cast<int>(a));
            w += a;
            Put(w, end, std::strlen(end) + 1);
        } else {
            const size_t at = static_cast<size_t>(cursor - base);
            const bool breakFirst = at > 0 && !IsLineBreak(base[at - 1]);
            block = static_cast<char*>(
                HeapAllocBytes(textLen + (breakFirst ? 2 : 0) + keyLen + 1 + a + 2 + 1));
            if (!block) goto fail;
            w = Put(block, base, at);
            if (breakFirst) w = PutStr(w, "\r\n");
            w = PutEntry(w, key, keyLen, value, wlen, a);
            Put(w, base + at, std::strlen(base + at) + 1);
        }
    } else {
        const size_t sectionLen = std::strlen(section);
        const bool breakFirst = textLen > markLen && !IsLineBreak(base[textLen - 1]);
        const size_t gap = textLen > markLen ? 2 : 0; // an empty line between sections
        block = static_cast<char*>(HeapAllocBytes(textLen + (breakFirst ? 2 : 0) + gap +
                                                  sectionLen + 4 + keyLen + 1 + a + 2 + 1));
        if (!block) goto fail;
        w = Put(block, base, textLen);
        if (breakFirst) w = PutStr(w, "\r\n");
        if (gap) w = PutStr(w, "\r\n");
        *w++ = '[';
        w = Put(w, section, sectionLen);
        w = PutStr(w, "]\r\n");
        w = PutEntry(w, key, keyLen, value, wlen, a);
        *w = 0;
    }
    HeapFreeBytes(base);
    return block;

fail:
    // The caller keeps its text; only the empty block made for a null text goes.
    if (base != text) HeapFreeBytes(base);
    return nullptr;
}

IniText IniSetInt(const char* section, const char* key, int value, IniText text) {
    WChar buf[16];
    int n = 0;
    char digits[12];
    int d = 0;
    uint32_t mag = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[d++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag);
    if (value < 0) buf[n++] = '-';
    while (d)
        buf[n++] = static_cast<WChar>(digits[--d]);
    buf[n] = 0;
    return IniSetString(section, key, buf, text);
}

IniText IniSetHex(const char* section, const char* key, uint32_t value, IniText text) {
    static const char kDigits[] = "0123456789ABCDEF";
    WChar buf[11] = {'0', 0};
    if (value) {
        buf[1] = 'x';
        for (int i = 0; i < 8; ++i)
            buf[2 + i] = static_cast<WChar>(kDigits[(value >> (28 - 4 * i)) & 0xF]);
        buf[10] = 0;
    }
    return IniSetString(section, key, buf, text);
}

int IniDeleteKey(const char* section, const char* key, IniText text) {
    if (!section || !key || !text) return 0;
    char* cursor = const_cast<char*>(SkipUtf8Mark(text));
    if (!IniFindSection(section, &cursor)) return 0;
    char* line = nullptr;
    if (!FindKeyLine(key, &cursor, &line)) return 0;
    std::memmove(line, cursor, std::strlen(cursor) + 1);
    return 1;
}
