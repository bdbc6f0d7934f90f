#pragma once
// The list of a per-window rule page: the rules of "MapFlag.ini" or "MapWnd.ini" in file
// order, each with the comment lines that stood before it, and the comments after the last
// one. The page's list view shows this list; the list is written back through the common
// rule-file writer only when it changed since it was loaded or last written.
// Portable: no <windows.h>.
#include <cstdint>

#include "common/rule_writer.h"
#include "common/rules.h"
#include "common/wchar16.h"

// A rule text as the pages and editors hold it: up to 128 UTF-16 units and a terminator.
constexpr int kRuleTextCap = 129;

struct RuleItem {
    uint32_t flags;
    uint32_t value;
    uint32_t value2;
    int32_t id;
    WChar title[kRuleTextCap];
    WChar file[kRuleTextCap];
    WChar cls[kRuleTextCap];
    char* comments; // heap: the comment lines before this rule (CR LF each), or null
};

struct RuleList {
    RuleItem** items; // heap array of heap items
    int count;
    int cap;
    char* trailing; // heap: the comment lines after the last rule, or null
    bool utf8Mark;  // the file began with the UTF-8 byte-order mark, which a write keeps
    bool changed;   // since the load or the last successful write
};

// Which of the two pages a list belongs to.
enum RuleKind : int { RuleKindWheel, RuleKindWindow };

// Empties the list and frees everything it owns.
void RuleListFree(RuleList* list);
// Fills the list from the unparsed text of a rule file (`length` bytes, no terminator needed;
// null or 0: an empty list). A rule without a title gets `noTitle`, so a later write stores
// that text. Texts longer than 128 units are cut there at a character boundary. Returns the
// rule count, -1 on an allocation failure (the list is then empty).
int RuleListLoad(RuleList* list, const char* text, int length, const WChar* noTitle);

// Inserts a copy of `item` (its comments are not copied) before index `at`, or at the end when
// `at` is negative or past the end. Returns the new index, -1 on an allocation failure.
int RuleListInsert(RuleList* list, int at, const RuleItem& item);
// Replaces the numbers and texts of rule i (its comments stay). False for a bad index.
bool RuleListReplace(RuleList* list, int i, const RuleItem& item);
// Deletes rule i with its comments. Returns the index to select afterwards (the rule that now
// sits at i), or -1 when none does.
int RuleListDelete(RuleList* list, int i);
// Moves rule i by d places (-1 up, +1 down) the way the page's list view moves a row: the
// target is i + d, plus 1 downwards (insertion before removal), limited to 0 ... count; a
// target equal to i changes nothing. Returns the new index (i when nothing moved). Moving the
// last rule down re-inserts it at the end: the order stays, the list counts as changed.
int RuleListMove(RuleList* list, int i, int d);
// Sets or clears the in-use bit of rule i (its check box); a real change marks the list.
void RuleListSetChecked(RuleList* list, int i, bool checked);

// The record of a new rule: flags 0x10061, the first value and the title by page (the wheel
// page with Shift: the global WheelFlag without bit 0x8 and bits 24-31, and no title).
RuleItem NewRuleItem(RuleKind kind, bool shift, uint32_t wheelFlag, const WChar* newTitle);

// The rules as the writer takes them (entries point into the list, valid while it is
// unchanged). `out` holds list.count entries.
void RuleListEntries(const RuleList& list, RuleEntryW* out);

// Copies a text into a rule text field, cut at kRuleTextCap - 1 units without splitting a
// surrogate pair.
void CopyRuleText(WChar* dst, const WChar* src);
