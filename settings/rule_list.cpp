/*
 * Turns rule text into an ordered list of rules and edits that list in memory. RuleListLoad parses
 * one copy of the text and takes the comment lines from another, so comments stay with the rule
 * they precede and those after the last rule go to trailing. The list owns the pointer array, the
 * items and their comments; the items are separate heap blocks, so they stay in place when the
 * array grows. A load clears the changed mark and the editing functions set it.
 */
#include "settings/rule_list.h"

#include <cstring>

#include "common/codepage.h"
#include "common/heap.h"
#include "common/ini_text.h"

namespace {

// The first half of a two-unit character. If it is the last unit before a cut, its partner is lost
// and it has to go too.
bool IsHighSurrogate(WChar c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// Bytes of the code page into a rule text: at most 128 units, cut at a character boundary.
void FromRuleBytes(WChar* dst, const char* s, int len) {
    // The text is already empty if the input is empty or the allocation fails below.
    dst[0] = 0;
    if (len <= 0) return;
    // Never more units than bytes, so a buffer of len units always holds the conversion.
    auto* wide = static_cast<WChar*>(HeapAllocBytes(sizeof(WChar) * static_cast<size_t>(len) + 2));
    if (!wide) return;
    // The conversion adds no zero of its own. For 10 bytes the buffer has 22 bytes, room for 10
    // units and the zero, so even a full result can be closed; a failed conversion gives an empty
    // text.
    int n = CpToWide(s, len, wide, len);
    wide[n > 0 ? n : 0] = 0;
    CopyRuleText(dst, wide);
    HeapFreeBytes(wide);
}

// The copy belongs to the caller and gets a zero after len bytes. Null means an empty range or no
// memory.
char* CopyBytes(const char* s, int len) {
    if (len <= 0) return nullptr;
    auto* out = static_cast<char*>(HeapAllocBytes(static_cast<size_t>(len) + 1));
    if (out) {
        memcpy(out, s, static_cast<size_t>(len));
        out[len] = 0;
    }
    return out;
}

// The comment lines of [from, to) as a heap text, or null when there are none.
char* Comments(const char* text, int from, int to) {
    // The first pass, with a null target, only measures; the second writes into a buffer of
    // exactly that size plus the zero.
    int len = CollectRuleComments(text, from, to, nullptr);
    if (len <= 0) return nullptr;
    auto* out = static_cast<char*>(HeapAllocBytes(static_cast<size_t>(len) + 1));
    if (out) {
        CollectRuleComments(text, from, to, out);
        out[len] = 0;
    }
    return out;
}

// Growth doubles from 16: with room for 16 and a need of 40 it goes through 32 to 64. The old
// array is freed only after the copy, so a failed allocation leaves the list as it was.
bool Reserve(RuleList* list, int need) {
    if (need <= list->cap) return true;
    int cap = list->cap ? list->cap * 2 : 16;
    while (cap < need)
        cap *= 2;
    auto* items =
        static_cast<RuleItem**>(HeapAllocBytes(sizeof(RuleItem*) * static_cast<size_t>(cap)));
    if (!items) return false;
    if (list->count)
        memcpy(items, list->items, sizeof(RuleItem*) * static_cast<size_t>(list->count));
    HeapFreeBytes(list->items);
    list->items = items;
    list->cap = cap;
    return true;
}

void FreeItem(RuleItem* item) {
    // The comments belong to the item and must go while it still holds their pointer.
    if (item) HeapFreeBytes(item->comments);
    HeapFreeBytes(item);
}

bool SameTexts(const WChar* a, const WChar* b) {
    int i = 0;
    while (a[i] && a[i] == b[i])
        ++i;
    // The loop stops at the end of a or at the first difference, so this is true only when both
    // texts end together: "ab" and "abc" stop at index 2 with zero against c.
    return a[i] == b[i];
}

// Comments are left out, since RuleListReplace keeps the old ones anyway.
bool SameRule(const RuleItem& a, const RuleItem& b) {
    return a.flags == b.flags && a.value == b.value && a.value2 == b.value2 && a.id == b.id &&
           SameTexts(a.title, b.title) && SameTexts(a.file, b.file) && SameTexts(a.cls, b.cls);
}

} // namespace

// dst must hold kRuleTextCap units. A null src gives an empty text, and a longer one is cut to
// leave room for the zero.
void CopyRuleText(WChar* dst, const WChar* src) {
    int n = 0;
    while (src && src[n] && n < kRuleTextCap - 1)
        ++n;
    if (n == kRuleTextCap - 1 && IsHighSurrogate(src[n - 1])) --n;
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
    dst[n] = 0;
}

// Leaves an empty list that can be used again. The list must be initialised beforehand, as its
// pointers are freed.
void RuleListFree(RuleList* list) {
    for (int i = 0; i < list->count; ++i)
        FreeItem(list->items[i]);
    HeapFreeBytes(list->items);
    HeapFreeBytes(list->trailing);
    *list = RuleList{};
}

// Replaces the list's contents. Returns the number of rules, 0 for an empty text or -1 on failure,
// which leaves the list empty.
int RuleListLoad(RuleList* list, const char* text, int length, const WChar* noTitle) {
    RuleListFree(list);
    if (!text || length <= 0) return 0;
    // The length test comes first, so a very short text is not searched for the mark.
    if (length >= 3 && SkipUtf8Mark(text) != text) {
        list->utf8Mark = true;
        text += 3;
        length -= 3;
    }
    // The parse works in place; the comments are taken from an untouched copy, which ends in
    // a zero as the character walk needs (a last lead byte must not step past the end).
    char* work = CopyBytes(text, length);
    char* original = CopyBytes(text, length);
    // From here on, positions count from after the mark. Both copies have the same layout, so
    // spans found in work also fit the original.
    text = original;
    // The line count serves as the limit for the parse; the extra element keeps the arrays from
    // having size zero.
    int lines = work ? CountRuleLines(work) : 0;
    auto* recs = static_cast<RuleRecord*>(
        HeapAllocZero(sizeof(RuleRecord) * static_cast<size_t>(lines + 1)));
    auto* spans =
        static_cast<RuleSpan*>(HeapAllocZero(sizeof(RuleSpan) * static_cast<size_t>(lines + 1)));
    bool ok = work && original && recs && spans;
    int n = ok ? ParseRuleTextSpans(work, recs, spans, lines) : 0;
    // Room for all rules is reserved at once, so the loop can append without checking.
    ok = ok && Reserve(list, n);
    int prevEnd = 0;
    for (int i = 0; ok && i < n; ++i) {
        const RuleRecord& r = recs[i];
        auto* item = static_cast<RuleItem*>(HeapAllocZero(sizeof(RuleItem)));
        if (!item) {
            ok = false;
            break;
        }
        item->flags = r.flags;
        item->value = r.value;
        item->value2 = r.value2;
        item->id = r.id;
        FromRuleBytes(item->title, r.title, r.titleLen);
        if (!item->title[0]) CopyRuleText(item->title, noTitle);
        FromRuleBytes(item->file, r.file, r.fileLen);
        FromRuleBytes(item->cls, r.cls, r.classLen);
        // The comments of a rule lie between the end of the previous one and its own start: with
        // spans 40 to 90 and 120 to 160, the second rule gets those from 90 to 120.
        item->comments = Comments(text, prevEnd, spans[i].start);
        prevEnd = spans[i].end;
        list->items[list->count++] = item;
    }
    if (ok) list->trailing = Comments(text, prevEnd, length);
    HeapFreeBytes(work);
    HeapFreeBytes(original);
    HeapFreeBytes(recs);
    HeapFreeBytes(spans);
    // A load is all or nothing, so the rules added before the failure are released again.
    if (!ok) {
        RuleListFree(list);
        return -1;
    }
    list->changed = false;
    return list->count;
}

int RuleListInsert(RuleList* list, int at, const RuleItem& item) {
    // Both allocations come before any change to the order, so a failure leaves the rules as they
    // were.
    if (!Reserve(list, list->count + 1)) return -1;
    auto* copy = static_cast<RuleItem*>(HeapAllocBytes(sizeof(RuleItem)));
    if (!copy) return -1;
    *copy = item;
    // The caller's comments pointer must not be shared, or two items would free the same block.
    copy->comments = nullptr;
    // A position outside the list means the end. With 5 rules and position 2, three pointers then
    // move up by one.
    if (at < 0 || at > list->count) at = list->count;
    memmove(list->items + at + 1, list->items + at,
            sizeof(RuleItem*) * static_cast<size_t>(list->count - at));
    list->items[at] = copy;
    ++list->count;
    list->changed = true;
    return at;
}

bool RuleListReplace(RuleList* list, int i, const RuleItem& item) {
    if (i < 0 || i >= list->count) return false;
    RuleItem* old = list->items[i];
    // Saving an unchanged rule succeeds without marking the list as changed.
    if (SameRule(*old, item)) return true;
    // The item keeps its own comments block; taking over the pointer in the new data would lose
    // it.
    char* comments = old->comments;
    *old = item;
    old->comments = comments;
    list->changed = true;
    return true;
}

int RuleListDelete(RuleList* list, int i) {
    if (i < 0 || i >= list->count) return -1;
    FreeItem(list->items[i]);
    memmove(list->items + i, list->items + i + 1,
            sizeof(RuleItem*) * static_cast<size_t>(list->count - i - 1));
    --list->count;
    list->changed = true;
    // The index now holds the rule that followed, ready to be selected. Of 4 rules, deleting index
    // 1 returns 1 and deleting index 3 returns -1.
    return i < list->count ? i : -1;
}

int RuleListMove(RuleList* list, int i, int d) {
    if (i < 0 || i >= list->count) return i;
    // target is the gap to insert at, counted before the rule is taken out, hence the extra 1 on
    // the way down. From index 2, one step down gives gap 4 and final index 3; one step up gives 1
    // for both.
    int target = i + d + (d > 0 ? 1 : 0);
    if (target < 0) target = 0;
    if (target > list->count) target = list->count;
    if (target == i) return i;
    list->changed = true;
    int to = target > i ? target - 1 : target;
    RuleItem* moving = list->items[i];
    if (to > i)
        memmove(list->items + i, list->items + i + 1,
                sizeof(RuleItem*) * static_cast<size_t>(to - i));
    else if (to < i)
        memmove(list->items + to + 1, list->items + to,
                sizeof(RuleItem*) * static_cast<size_t>(i - to));
    list->items[to] = moving;
    return to;
}

// Only an actual switch of the bit marks the list as changed.
void RuleListSetChecked(RuleList* list, int i, bool checked) {
    if (i < 0 || i >= list->count) return;
    uint32_t& flags = list->items[i]->flags;
    uint32_t next = checked ? flags | kRuleInUse : flags & ~kRuleInUse;
    if (next != flags) {
        flags = next;
        list->changed = true;
    }
}

RuleItem NewRuleItem(RuleKind kind, bool shift, uint32_t wheelFlag, const WChar* newTitle) {
    RuleItem item{};
    item.flags = kRuleFollowTitle | kRuleMatchClass | kRuleMatchFile | kRuleInUse;
    // With shift the new wheel rule starts from the global flags: 0x0100000D loses bit 3 and the
    // top byte and becomes 0x5.
    if (kind == RuleKindWheel) {
        // The global word's MDI bit means "focus" in a rule, and bits 24-31 are not rule bits.
        item.value = shift ? wheelFlag & ~0x8u & 0x00FFFFFFu : 5;
        if (!shift) CopyRuleText(item.title, newTitle);
    } else {
        item.value = 0x8000;
        CopyRuleText(item.title, newTitle);
    }
    return item;
}

// out needs room for list.count entries. They point into the items, so they are good only until
// those rules are edited or freed.
void RuleListEntries(const RuleList& list, RuleEntryW* out) {
    for (int i = 0; i < list.count; ++i) {
        const RuleItem& r = *list.items[i];
        out[i] = RuleEntryW{r.flags, r.value, r.value2, r.id, r.title, r.file, r.cls, r.comments};
    }
}
