#include "common/rules.h"

#include <cstring>

#include "common/codepage.h"
#include "common/heap.h"
#include "common/ini_text.h"
#include "common/strutil.h"

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

char* Next(char* p) {
    return const_cast<char*>(RuleNextChar(p));
}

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

uint32_t Len(int32_t n) {
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

// Length of a program file as stored in the image: cut before the first character that can
// only be a wildcard or a redirection, never part of a file name.
uint32_t FileCut(const char* file, uint32_t len) {
    if (!file) return 0;
    const char* p = file;
    while (static_cast<uint32_t>(p - file) < len && *p) {
        char c = *p;
        if (c == '*' || c == '?' || c == '<' || c == '>' || c == '|') break;
        p = CpNextA(p);
    }
    uint32_t n = static_cast<uint32_t>(p - file);
    return n < len ? n : len;
}

} // namespace

const char* RuleNextChar(const char* p) {
    const char* q = CpNextA(p);
    if (q == p + 2 && IsLineEnd(p[1])) return p + 1;
    return q;
}

int CountRuleLines(const char* text) {
    if (!text) return 0;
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
        if (first != ';' && first != '!') ++count;
    }
    return count;
}

int ParseRuleText(char* text, RuleRecord* out, int cap) {
    return ParseRuleTextSpans(text, out, nullptr, cap);
}

int ParseRuleTextSpans(char* text, RuleRecord* out, RuleSpan* spans, int cap) {
    if (!text || !out) return 0;
    // A UTF-8 byte-order mark is no part of the first line.
    char* p = text + (SkipUtf8Mark(text) - text);
    int n = 0;
    // The end of the rule just read: where the scan goes on.
    auto ends = [&](const char* at) {
        if (spans) spans[n - 1].end = static_cast<int32_t>(at - text);
    };
    for (;;) {
        while (IsLineEnd(*p))
            *p++ = 0;
        if (!*p || n >= cap) break;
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
        if (spans) spans[n].start = static_cast<int32_t>(line - text);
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
            if (classLen == 0) r.cls = g_empty;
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
    if (!text || from < 0 || to <= from) return 0;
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
            p = RuleNextChar(p);
        if (p > stop) p = stop;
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
    if (!records) return 0;
    *records = nullptr;
    int lines = CountRuleLines(text);
    if (lines <= 0) return 0;
    auto* recs =
        static_cast<RuleRecord*>(HeapAllocZero(sizeof(RuleRecord) * static_cast<size_t>(lines)));
    if (!recs) return 0;
    int n = ParseRuleText(text, recs, lines);
    if (n <= 0) {
        HeapFreeBytes(recs);
        return 0;
    }
    *records = recs;
    return n;
}

uint32_t RuleImageSize(const RuleRecord* rules, int count, int* kept) {
    uint64_t size = kRuleImageHeader + 2; // header, final zero byte and one spare
    int n = 0;
    for (int i = 0; rules && i < count; ++i) {
        const RuleRecord& r = rules[i];
        if (!RuleInImage(r)) continue;
        ++n;
        size += kRuleImageRecord + 4;
        if (r.flags & kRuleMatchTitle) size += Len(r.titleLen);
        size += Len(r.fileLen) + Len(r.classLen);
    }
    if (kept) *kept = n;
    if (n == 0 || size > 0xFFFFFFFFu) return 0;
    return static_cast<uint32_t>(size);
}

uint32_t FillRuleImage(const RuleRecord* rules, int count, void* out, uint32_t size) {
    int kept = 0;
    uint32_t need = RuleImageSize(rules, count, &kept);
    if (!need || !out || size < need) return 0;
    auto* b = static_cast<uint8_t*>(out);
    memset(b, 0, need);
    Put32(b, need);
    Put32(b + 4, static_cast<uint32_t>(kept));
    uint32_t s = kRuleImageHeader + kRuleImageRecord * static_cast<uint32_t>(kept);
    uint8_t* rec = b + kRuleImageHeader;
    auto append = [&](const char* text, uint32_t len) {
        uint32_t off = s;
        if (len) memcpy(b + s, text, len);
        b[s + len] = 0;
        s += len + 1;
        return off;
    };
    for (int i = 0; i < count; ++i) {
        const RuleRecord& r = rules[i];
        if (!RuleInImage(r)) continue;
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
        uint32_t namePos =
            fileLen ? static_cast<uint32_t>(GetFileNamePosA(reinterpret_cast<char*>(b + fileOff)))
                    : 0;
        Put32(rec + kRecFileNamePos, namePos);
        Put32(rec + kRecClassOff, append(r.cls, classLen));
        Put32(rec + kRecClassLen, classLen);
        rec += kRuleImageRecord;
    }
    b[s] = 0;
    return need;
}
