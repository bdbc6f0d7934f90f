#pragma once
// The rule file writer: one rule line in the format common/rules.h reads, the whole text of a
// rule file with its comments, and (Windows) the file written in place of the old one.
#include <cstdint>

#include "common/wchar16.h"

// One rule to write, with its texts already in the ANSI code page (null or empty: none).
struct RuleLine {
    uint32_t flags;
    uint32_t value;
    uint32_t value2;
    int32_t id;
    const char* title;
    const char* file;
    const char* cls;
    int32_t clsLen; // -1: up to the terminating zero
};
// Formats one line with its CR LF. A '|' in the title or file becomes a blank and either ends
// at a line end, so the line always keeps its seven separators. With a null `out` returns the
// length needed; otherwise returns the length written, 0 when it does not fit.
int FormatRuleLine(const RuleLine& rule, char* out, int cap);

// Longest text of a rule field in the code page; a longer one cannot be written, since the
// file's readers hold 128 bytes with the terminator.
constexpr int kRuleTextBytes = 127;

// One rule as the settings program holds it (UTF-16 texts, null or empty: none), with the
// comment lines that stand before it in its file (8-bit, each with CR LF; null: none).
struct RuleEntryW {
    uint32_t flags;
    uint32_t value;
    uint32_t value2;
    int32_t id;
    const WChar* title;
    const WChar* file;
    const WChar* cls;
    const char* comments = nullptr;
};
// Bytes of a rule text in the code page (0 for null or empty).
int RuleTextBytes(const WChar* s);
// The whole text of a rule file: each rule's comments and line in order, then `trailing` (the
// comments after the last rule, or null). With a null `out` only counts. A title, file or class
// longer than kRuleTextBytes is never cut or dropped, since a dropped criterion would leave its
// match bit testing nothing: the result is then -1 and *bad (when given) the rule's index.
// Otherwise the length, written when `out` is given and it fits `cap` (else -1, *bad = -1).
long FormatRuleFile(const RuleEntryW* rules, int count, const char* trailing, char* out, long cap,
                    int* bad);

#ifdef _WIN32
// ---- Windows side (rule_writer_win.cpp) ----
// Writes the rules in order to `name` (a bare name beside the program, as the readers take it)
// through a temporary file beside it that then replaces the old file, so a failed write never
// leaves a cut file. No rules: a file of the comments alone, so the list stays empty. With
// `utf8Mark` the file starts with the UTF-8 byte-order mark. Returns 1 on success, 0 on
// failure; a rule whose text is too long (see FormatRuleFile) is reported by its index through
// *bad, every other failure as -1.
int WriteRuleFile(const WChar* name, const RuleEntryW* rules, int count,
                  const char* trailing = nullptr, int* bad = nullptr, bool utf8Mark = false);
#endif
