#pragma once
// Per-window rule files ("MapFlag.ini", "MapWnd.ini" and the templates "InitFlag.ini",
// "InitWnd.ini") and the read-only image of one file that the main program publishes in named
// shared memory for the hooks. The reader and the image layout are portable; the file and
// mapping side (ParseRuleFile, BuildRuleImage) is at the end of this header and exists on
// Windows only. The writer is common/rule_writer.h.
//
// A rule line:  flags|value|value2|title|id|file|class length|class   (CR LF)
// Image:        u32 size, u32 count, count x 44-byte records, string area, one zero byte.
#include <cstddef>
#include <cstdint>
#include "common/wchar16.h"
// The writer of the same format, for the callers that read and write.
#include "common/rule_writer.h"

// Rule flags.
enum : uint32_t {
    kRuleInUse = 0x00000001,     // "この設定を使用する(&U)"
    kRuleInImage = 0x00000002,   // kept in the image although not in use
    kRuleShortForm = 0x00000004, // set in rules read from a bare class-name line
    kRuleMatchId = 0x00000010,
    kRuleMatchFile = 0x00000020,
    kRuleMatchClass = 0x00000040,
    kRuleMatchTitle = 0x00000080, // "Caption"
    kRuleClassPrefix = 0x00000400,
    kRuleTitlePrefix = 0x00000800, // "PrefixCap"
    kRuleFollowTitle = 0x00010000, // editor only
};
// Flags of a short-form rule (a line that is only a class name).
constexpr uint32_t kRuleShortFormFlags = kRuleInUse | kRuleShortForm | kRuleMatchClass;

// One parsed rule; the strings point into the loaded text and are zero-terminated in place.
struct RuleRecord {
    uint32_t flags;
    uint32_t value;
    uint32_t value2;
    int32_t titleLen;
    const char* title;
    int32_t id; // -1 when not given
    int32_t fileLen;
    const char* file;
    int32_t classLen;
    const char* cls;
};

// Files below this size are read; larger ones give no rules.
constexpr size_t kRuleFileLimit = 65536;

// Lines that are not comments (';' or '!' as the very first byte) in a NUL-terminated text,
// counted byte by byte: never fewer than the rules the parse finds.
int CountRuleLines(const char* text);
// Parses the NUL-terminated text in place into at most `cap` records; returns how many.
// The text is modified (separators and line ends become zero bytes).
int ParseRuleText(char* text, RuleRecord* out, int cap);
// Counts, allocates (process heap) and parses. Returns the rule count and the records through
// `records` (freed with HeapFreeBytes); 0 and no allocation when the text holds no rule.
int ParseRuleBuffer(char* text, RuleRecord** records);

// Image layout.
constexpr uint32_t kRuleImageHeader = 8;
constexpr uint32_t kRuleImageRecord = 44;
enum : uint32_t {
    kRecFlags = 0,
    kRecValue = 4,
    kRecValue2 = 8,
    kRecTitleOff = 12,
    kRecTitleLen = 16,
    kRecId = 20,
    kRecFileOff = 24,
    kRecFileLen = 28,
    kRecFileNamePos = 32,
    kRecClassOff = 36,
    kRecClassLen = 40,
};
// Whether a rule goes into the image.
inline bool RuleInImage(const RuleRecord& r) {
    return (r.flags & (kRuleInUse | kRuleInImage)) != 0;
}
// Size of the image of these rules and the number of records in it (through `kept`, may be
// null). 0 when no rule goes into the image or the size would not fit 32 bits.
uint32_t RuleImageSize(const RuleRecord* rules, int count, int* kept);
// Writes the image into `out` (`size` bytes, at least RuleImageSize). Returns the bytes used
// (the header's size field), 0 when it does not fit.
uint32_t FillRuleImage(const RuleRecord* rules, int count, void* out, uint32_t size);

// Mapping name of an image: stem, "0x", the desktop window handle in upper-case hexadecimal,
// a blank, the image's key in eight hexadecimal digits, a blank and the counter in decimal
// ("%s0x%X %08X %u"). The main program draws a fresh random key for each image and publishes
// it with the counter, so that no other process can make the name of a later image first.
// Returns the length, 0 when it does not fit.
int FormatRuleImageName(WChar* out, int cap, const WChar* stem, uint32_t desktop, uint32_t key,
                        unsigned counter);
#define KELO_RULE_STEM_WHEEL KW("Kelo64MapFlag")
#define KELO_RULE_STEM_WINDOW KW("Kelo64MapWnd")

// Where a parsed rule sits in its text: the offset of its line and the offset at which the scan
// for the next rule starts. What lies between one rule's end and the next one's start is only
// line ends and comment lines.
struct RuleSpan {
    int32_t start;
    int32_t end;
};
// ParseRuleText that also reports the span of each rule (spans may be null).
int ParseRuleTextSpans(char* text, RuleRecord* out, RuleSpan* spans, int cap);
// The comment lines among bytes [from, to) of an unparsed rule text, each ended with CR LF and
// blank lines left out, into out (null: only counted). Returns the length.
int CollectRuleComments(const char* text, int from, int to, char* out);

// One character on in a rule text, as the reader and the writer step: CR and LF are never
// trail bytes, so a stray lead byte before a line end does not pull the next line in.
const char* RuleNextChar(const char* p);

#ifdef _WIN32
// ---- Windows side (rules_win.cpp) ----
#include "common/ini_file.h"

// Where a rule file is: a bare name (no '\\', '/' or ':') beside the running program, whatever
// the current folder is; any other name as it stands. False when it does not fit `cap`.
bool RuleFilePath(const WChar* name, WChar* out, int cap);
// Reads a rule file. A bare name (no '\\', '/' or ':') is taken from the program's directory.
// Returns the rule count; the caller then owns *records and *text and frees both with
// FreeRuleFile. 0 on any failure (missing, empty, 64 KiB or more, no rule), with nothing to free.
int ParseRuleFile(const WChar* name, RuleRecord** records, char** text);
void FreeRuleFile(RuleRecord* records, char* text);

// Parses the file and publishes its image in a new page-file mapping named after stem,
// desktop window, key and counter. Stores the parsed rule count through `ruleCount` (when not
// null, also when 0). Returns the mapping handle (the caller closes it when the image is
// replaced) or null: no rule in the image, or the mapping could not be made or already existed.
void* BuildRuleImage(const WChar* name, const WChar* stem, uint32_t key, unsigned counter,
                     int* ruleCount);

// Reads a rule file whole as ParseRuleFile does (same place, same limits), unparsed, for the
// settings program, which keeps its comments. A heap text (HeapFreeBytes) with its length, or
// null when missing, empty, unreadable or 64 KiB or more; *state (when given) tells which, and
// FileUtf16 or FileNul for a text the 8-bit reader cannot take whole.
char* LoadRuleFileText(const WChar* name, int* length, FileState* state = nullptr);
// Whether the rule file exists (an empty file counts: it holds no rules on purpose).
bool RuleFileExists(const WChar* name);

#endif
