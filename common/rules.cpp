#include "common/rules.h"

#include <cstring>

#include "common/codepage.h"
#include "common/heap.h"
#include "common/ini_text.h"
#include "common/strutil.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One character on. CR and LF are never trail bytes: a stray lead byte before a line end must
// not pull the next line into this one, for the reader as for the writer.
const char* NextChar(const char* p) {
    const char* q = CpNextA(p);
    if (q == p + 2 && IsLineEnd(p[1]))
        return p + 1;
    return q;
}

char* Next(char* p) { return const_cast<char*>(NextChar(p)); }

// To the first line end (or the terminating zero), stepping whole characters so that a trail
// byte is never taken for a delimiter.
char* SkipToLineEnd(char* p) {
    while (*p && !IsLineEnd(*p))
        p = Next(p);
    return p;
}

// One field: up to '|', a line end or the end of the text.
char* ScanField(char* p) {
    while (*p && *p != '|' && !IsLineEnd(*p))
        p = Next(p);
    return p;
}

const char g_empty[1] = {0};

void Put32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Len(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0; }

// Length of a program file as stored in the image: cut before the first character that can
// only be a wildcard or a redirection, never part of a file name.
uint32_t FileCut(const char* file, uint32_t len) {
    if (!file)
        return 0;
    const char* p = file;
    while (static_cast<uint32_t>(p - file) < len && *p) {
        char c = *p;
        if (c == '*' || c == '?' || c == '<' || c == '>' || c == '|')
            break;
        p = CpNextA(p);
    }
    uint32_t n = static_cast<uint32_t>(p - file);
    return n < len ? n : len;
}

}  // namespace

int CountRuleLines(const char* text) {
    if (!text)
        return 0;
    char* p = const_cast<char*>(text);
    while (IsLineEnd(*p))
        ++p;
    // Byte steps, not character steps: the parse may start a line right behind a lead byte
    // that a character walk would join with the line end, so only a byte walk bounds the
    // number of rules.
    int count = 0;
    while (*p) {
        char first = *p;
        while (*p && !IsLineEnd(*p))
            ++p;
        while (IsLineEnd(*p))
            ++p;
        if (first != ';' && first != '!')
            ++count;
    }
    return count;
}

int ParseRuleText(char* text, RuleRecord* out, int cap) {
    return ParseRuleTextSpans(text, out, nullptr, cap);
}

int ParseRuleTextSpans(char* text, RuleRecord* out, RuleSpan* spans, int cap) {
    if (!text || !out)
        return 0;
    // A UTF-8 byte-order mark is no part of the first line.
    char* p = text + (SkipUtf8Mark(text) - text);
    int n = 0;
    // The end of the rule just read: where the scan goes on.
    auto ends = [&](const char* at) {
        if (spans)
            spans[n - 1].end = static_cast<int32_t>(at - text);
    };
    for (;;) {
        while (IsLineEnd(*p))
            *p++ = 0;
        if (!*p || n >= cap)
            break;
        if (*p == ';' || *p == '!') {
            p = SkipToLineEnd(p);
            continue;
        }
        char* line = p;
        char* sep[7];
        int seps = 0;
        char* f = line;
        for (int i = 0; i < 7; ++i) {
            char* q = ScanField(f);
            if (*q == '|') {
                sep[seps++] = q;
                f = q + 1;
            } else {
                f = q;
            }
        }
        if (spans)
            spans[n].start = static_cast<int32_t>(line - text);
        RuleRecord& r = out[n++];
        if (seps < 7) {
            // A bare class name: the whole line.
            r.flags = kRuleShortFormFlags;
            r.value = r.value2 = 0;
            r.title = r.file = g_empty;
            r.titleLen = r.fileLen = 0;
            r.id = -1;
            char* end = SkipToLineEnd(f);
            r.cls = line;
            r.classLen = static_cast<int32_t>(end - line);
            if (!*end) {
                ends(end);
                break;
            }
            *end = 0;
            p = end + 1;
            ends(p);
            continue;
        }
        r.flags = ParseHexA(line);
        r.value = ParseHexA(sep[0] + 1);
        r.value2 = ParseHexA(sep[1] + 1);
        r.id = ParseDecA(sep[3] + 1);
        int classLen = ParseDecA(sep[5] + 1);
        r.title = sep[2] + 1;
        r.titleLen = static_cast<int32_t>(sep[3] - r.title);
        r.file = sep[4] + 1;
        r.fileLen = static_cast<int32_t>(sep[5] - r.file);
        char* cls = sep[6] + 1;
        char* end;
        bool textEnds = false;
        if (classLen > 0) {
            // Exactly classLen bytes, across line ends if need be. A text that ends first, or a
            // double-byte character cut by the length, leaves the rule without a class.
            char* q = cls;
            while (q - cls < classLen && *q)
                q = Next(q);
            if (q - cls == classLen) {
                end = q;
            } else {
                classLen = 0;
                end = q;
                textEnds = !*q;
            }
        } else {
            end = SkipToLineEnd(cls);
            classLen = static_cast<int32_t>(end - cls);
        }
        r.cls = cls;
        r.classLen = classLen;
        for (char* s : sep)
            *s = 0;
        if (textEnds || !*end) {
            if (classLen == 0)
                r.cls = g_empty;
            ends(end);
            break;
        }
        // The byte after the class ends it. A line end there is left to the line-end skip, so
        // a rule line ended by a single CR or LF does not swallow the next line; any other byte
        // is stepped over and the rest of its line ignored.
        char term = *end;
        if (classLen == 0)
            r.cls = g_empty;
        else
            *end = 0;
        if (IsLineEnd(term)) {
            *end = 0;
            p = end + 1;
        } else {
            p = SkipToLineEnd(end + 1);
        }
        ends(p);
    }
    return n;
}

int CollectRuleComments(const char* text, int from, int to, char* out) {
    if (!text || from < 0 || to <= from)
        return 0;
    const char* p = text + from;
    const char* stop = text + to;
    int n = 0;
    while (p < stop && *p) {
        if (IsLineEnd(*p)) {
            ++p;
            continue;
        }
        // The same character walk as the parse's comment skip, so a line ends where it did
        // for the reader.
        const char* line = p;
        while (p < stop && *p && !IsLineEnd(*p))
            p = NextChar(p);
        if (p > stop)
            p = stop;
        int len = static_cast<int>(p - line);
        if (out) {
            memcpy(out + n, line, static_cast<size_t>(len));
            out[n + len] = '\r';
            out[n + len + 1] = '\n';
        }
        n += len + 2;
    }
    return n;
}

int ParseRuleBuffer(char* text, RuleRecord** records) {
    if (!records)
        return 0;
    *records = nullptr;
    int lines = CountRuleLines(text);
    if (lines <= 0)
        return 0;
    auto* recs = static_cast<RuleRecord*>(HeapAllocZero(sizeof(RuleRecord) * static_cast<size_t>(lines)));
    if (!recs)
        return 0;
    int n = ParseRuleText(text, recs, lines);
    if (n <= 0) {
        HeapFreeBytes(recs);
        return 0;
    }
    *records = recs;
    return n;
}

uint32_t RuleImageSize(const RuleRecord* rules, int count, int* kept) {
    uint64_t size = kRuleImageHeader + 2;  // header, final zero byte and one spare
    int n = 0;
    for (int i = 0; rules && i < count; ++i) {
        const RuleRecord& r = rules[i];
        if (!RuleInImage(r))
            continue;
        ++n;
        size += kRuleImageRecord + 4;
        if (r.flags & kRuleMatchTitle)
            size += Len(r.titleLen);
        size += Len(r.fileLen) + Len(r.classLen);
    }
    if (kept)
        *kept = n;
    if (n == 0 || size > 0xFFFFFFFFu)
        return 0;
    return static_cast<uint32_t>(size);
}

uint32_t FillRuleImage(const RuleRecord* rules, int count, void* out, uint32_t size) {
    int kept = 0;
    uint32_t need = RuleImageSize(rules, count, &kept);
    if (!need || !out || size < need)
        return 0;
    auto* b = static_cast<uint8_t*>(out);
    memset(b, 0, need);
    Put32(b, need);
    Put32(b + 4, static_cast<uint32_t>(kept));
    uint32_t s = kRuleImageHeader + kRuleImageRecord * static_cast<uint32_t>(kept);
    uint8_t* rec = b + kRuleImageHeader;
    auto append = [&](const char* text, uint32_t len) {
        uint32_t off = s;
        if (len)
            memcpy(b + s, text, len);
        b[s + len] = 0;
        s += len + 1;
        return off;
    };
    for (int i = 0; i < count; ++i) {
        const RuleRecord& r = rules[i];
        if (!RuleInImage(r))
            continue;
        uint32_t titleLen = (r.flags & kRuleMatchTitle) && r.title ? Len(r.titleLen) : 0;
        uint32_t fileLen = (r.flags & kRuleMatchFile) ? FileCut(r.file, Len(r.fileLen)) : 0;
        uint32_t classLen = (r.flags & kRuleMatchClass) && r.cls ? Len(r.classLen) : 0;
        Put32(rec + kRecFlags, r.flags);
        Put32(rec + kRecValue, r.value);
        Put32(rec + kRecValue2, r.value2);
        Put32(rec + kRecTitleOff, append(r.title, titleLen));
        Put32(rec + kRecTitleLen, titleLen);
        Put32(rec + kRecId, (r.flags & kRuleMatchId) ? static_cast<uint32_t>(r.id) : 0xFFFFFFFFu);
        uint32_t fileOff = append(r.file, fileLen);
        Put32(rec + kRecFileOff, fileOff);
        Put32(rec + kRecFileLen, fileLen);
        uint32_t namePos = fileLen ? static_cast<uint32_t>(GetFileNamePosA(reinterpret_cast<char*>(b + fileOff))) : 0;
        Put32(rec + kRecFileNamePos, namePos);
        Put32(rec + kRecClassOff, append(r.cls, classLen));
        Put32(rec + kRecClassLen, classLen);
        rec += kRuleImageRecord;
    }
    b[s] = 0;
    return need;
}


namespace {

// Appends to a buffer, or only counts when there is none.
struct LineOut {
    char* out;
    int cap;
    int n;
    void Put(char c) {
        if (out && n < cap)
            out[n] = c;
        ++n;
    }
    void Text(const char* s) {
        while (*s)
            Put(*s++);
    }
    void Hex(uint32_t v, int digits) {
        char buf[8];
        int k = 0;
        do {
            unsigned d = v & 0xF;
            buf[k++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
            v >>= 4;
        } while (v);
        Text("0x");
        for (int i = k; i < digits; ++i)
            Put('0');
        while (k)
            Put(buf[--k]);
    }
    void Dec(int32_t v) {
        char buf[12];
        int k = 0;
        uint32_t u = static_cast<uint32_t>(v);
        if (v < 0) {
            Put('-');
            u = 0u - u;
        }
        do {
            buf[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        while (k)
            Put(buf[--k]);
    }
    // A title or file: no separator and no line end may get into the line.
    void Field(const char* s) {
        if (!s)
            return;
        while (*s && !IsLineEnd(*s)) {
            const char* next = NextChar(s);
            if (next - s == 1)
                Put(*s == '|' ? ' ' : *s);
            else
                for (const char* q = s; q < next; ++q)
                    Put(*q);
            s = next;
        }
    }
};

}  // namespace

int FormatRuleLine(const RuleLine& rule, char* out, int cap) {
    LineOut o{out, out ? cap : 0, 0};
    if (rule.flags)
        o.Hex(rule.flags, 4);
    else
        o.Put('0');
    o.Put('|');
    if (rule.value)
        o.Hex(rule.value, 8);
    else
        o.Put('0');
    o.Put('|');
    if (rule.value2)
        o.Hex(rule.value2, 8);
    else
        o.Put('0');
    o.Put('|');
    o.Field(rule.title);
    o.Put('|');
    o.Dec(rule.id);
    o.Put('|');
    o.Field(rule.file);
    o.Put('|');
    int clsLen = 0;
    if (rule.cls)
        clsLen = rule.clsLen >= 0 ? rule.clsLen : static_cast<int>(strlen(rule.cls));
    if (clsLen > 0) {
        o.Dec(clsLen);
        o.Put('|');
        for (int i = 0; i < clsLen; ++i)
            o.Put(rule.cls[i]);
    } else {
        o.Put('|');
    }
    o.Put('\r');
    o.Put('\n');
    if (!out)
        return o.n;
    if (o.n > cap)
        return 0;
    if (o.n < cap)
        out[o.n] = 0;
    return o.n;
}

namespace {

int WideLen(const WChar* s) {
    int n = 0;
    while (s && s[n])
        ++n;
    return n;
}

// A rule text in the code page into out (kRuleTextBytes + 1 bytes); its length, -1 when it
// does not fit.
int ToRuleText(const WChar* s, char* out) {
    out[0] = 0;
    int len = WideLen(s);
    if (len == 0)
        return 0;
    int need = CpFromWide(s, len, nullptr, 0);
    if (need <= 0 || need > kRuleTextBytes)
        return -1;
    CpFromWide(s, len, out, kRuleTextBytes);
    out[need] = 0;
    return need;
}

}  // namespace

int RuleTextBytes(const WChar* s) {
    int len = WideLen(s);
    return len ? CpFromWide(s, len, nullptr, 0) : 0;
}

long FormatRuleFile(const RuleEntryW* rules, int count, const char* trailing, char* out, long cap,
                    int* bad) {
    if (bad)
        *bad = -1;
    if (count < 0 || (count > 0 && !rules))
        return -1;
    long at = 0;
    auto put = [&](const char* s, long len) {
        if (out && at + len <= cap)
            memcpy(out + at, s, static_cast<size_t>(len));
        at += len;
    };
    for (int i = 0; i < count; ++i) {
        const RuleEntryW& e = rules[i];
        char title[kRuleTextBytes + 1], file[kRuleTextBytes + 1], cls[kRuleTextBytes + 1];
        int clsLen = ToRuleText(e.cls, cls);
        if (ToRuleText(e.title, title) < 0 || ToRuleText(e.file, file) < 0 || clsLen < 0) {
            if (bad)
                *bad = i;
            return -1;
        }
        if (e.comments)
            put(e.comments, static_cast<long>(strlen(e.comments)));
        RuleLine line{e.flags, e.value, e.value2, e.id, title, file, cls, clsLen};
        char buf[3 * kRuleTextBytes + 64];
        int n = FormatRuleLine(line, buf, sizeof buf);
        put(buf, n);
    }
    if (trailing)
        put(trailing, static_cast<long>(strlen(trailing)));
    if (out && at > cap)
        return -1;
    return at;
}
