// The rule file writer: the line format the reader in rules.cpp takes.
#include "common/rule_writer.h"

#include <cstring>

#include "common/codepage.h"
#include "common/rules.h"

namespace {

// Turns rules into the '|'-separated lines the reader parses. FormatRuleLine builds one line
// through LineOut, which goes on counting past its capacity, so one pass serves both for measuring
// and for writing. FormatRuleFile converts each entry's UTF-16 texts with ToRuleText into stack
// buffers, formats the line there and joins it to the comments. Callers measure with a null buffer
// first, then call again to write.
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Appends to a buffer, or only counts when there is none.
struct LineOut {
    char* out;
    int cap;
    int n;
    // n keeps growing once the buffer is full, so n > cap afterwards means that the text did not
    // fit.
    void Put(char c) {
        if (out && n < cap) out[n] = c;
        ++n;
    }
    void Text(const char* s) {
        while (*s)
            Put(*s++);
    }
    // `digits` is a minimum width: with 4, 0x41 gives 0x0041, while 0x10061 keeps its five digits.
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
            // Negating as unsigned also holds for the smallest value: -2147483648 becomes
            // 2147483648, which int32_t cannot hold.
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
        if (!s) return;
        while (*s && !IsLineEnd(*s)) {
            const char* next = RuleNextChar(s);
            // Only a one-byte '|' is a separator. As the trail byte of a double-byte character it
            // is copied unchanged, since the reader steps over it the same way.
            if (next - s == 1)
                Put(*s == '|' ? ' ' : *s);
            else
                for (const char* q = s; q < next; ++q)
                    Put(*q);
            s = next;
        }
    }
};

} // namespace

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
    if (rule.cls) clsLen = rule.clsLen >= 0 ? rule.clsLen : static_cast<int>(strlen(rule.cls));
    // The class goes out raw, with any '|' or line end in it, because the reader takes as many
    // bytes as the length before it says.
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
    if (!out) return o.n;
    // A line that fills cap exactly is accepted, but then gets no terminating zero.
    if (o.n > cap) return 0;
    if (o.n < cap) out[o.n] = 0;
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
    if (len == 0) return 0;
    int need = CpFromWide(s, len, nullptr, 0);
    // Text that converts to nothing is refused like one that is too long, so it never passes for
    // an empty field.
    if (need <= 0 || need > kRuleTextBytes) return -1;
    CpFromWide(s, len, out, kRuleTextBytes);
    out[need] = 0;
    return need;
}

} // namespace

int RuleTextBytes(const WChar* s) {
    int len = WideLen(s);
    return len ? CpFromWide(s, len, nullptr, 0) : 0;
}

long FormatRuleFile(const RuleEntryW* rules, int count, const char* trailing, char* out, long cap,
                    int* bad) {
    if (bad) *bad = -1;
    if (count < 0 || (count > 0 && !rules)) return -1;
    long at = 0;
    auto put = [&](const char* s, long len) {
        // After a piece that does not fit, `at` is beyond cap, so nothing later is copied either.
        if (out && at + len <= cap) memcpy(out + at, s, static_cast<size_t>(len));
        at += len;
    };
    for (int i = 0; i < count; ++i) {
        const RuleEntryW& e = rules[i];
        char title[kRuleTextBytes + 1], file[kRuleTextBytes + 1], cls[kRuleTextBytes + 1];
        int clsLen = ToRuleText(e.cls, cls);
        if (ToRuleText(e.title, title) < 0 || ToRuleText(e.file, file) < 0 || clsLen < 0) {
            if (bad) *bad = i;
            return -1;
        }
        if (e.comments) put(e.comments, static_cast<long>(strlen(e.comments)));
        RuleLine line{e.flags, e.value, e.value2, e.id, title, file, cls, clsLen};
        // The texts take at most 381 bytes and the numbers, separators and CR LF at most 53, so
        // the line always fits.
        char buf[3 * kRuleTextBytes + 64];
        int n = FormatRuleLine(line, buf, sizeof buf);
        put(buf, n);
    }
    if (trailing) put(trailing, static_cast<long>(strlen(trailing)));
    if (out && at > cap) return -1;
    return at;
}
