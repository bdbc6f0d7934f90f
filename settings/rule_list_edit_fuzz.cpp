// The rule page's edits over an arbitrary rule file: a series of inserts, replacements,
// deletions, moves and check-box changes, each mirrored on a plain list of what the page shows.
// After every edit the list holds the rules the plain list says, each with the comments that
// stood before it; the write-back, read again, gives those rules and comments (and the comments
// after the last rule), or is refused naming the first rule whose text the file cannot hold.
// Input: the number of edits, the edits, then the file.
// fuzz-max-len: 70000 (files of 64 KiB or more are refused)
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/heap.h"
#include "common/ini_text.h"
#include "settings/rule_list.h"
#include "tests/fuzz_input.h"

namespace {

using Str = std::u16string;

const WChar kNoTitle[] = KW("(no title)");

struct Shown {
    uint32_t flags, value, value2;
    int32_t id;
    Str title, file, cls;
    bool hasComments;
    std::string comments;
};

Shown FromItem(const RuleItem& item) {
    return {item.flags,
            item.value,
            item.value2,
            item.id,
            Str(item.title),
            Str(item.file),
            Str(item.cls),
            item.comments != nullptr,
            item.comments ? std::string(item.comments) : std::string()};
}

// Each edit reads a fixed number of bytes, so the file after the edits stays where it is when
// the fuzzer changes an edit.
constexpr size_t kEditBytes = 40;

// Texts the file can hold as they are: letters, blanks, a separator and double-byte characters
// (two bytes in the code page, so long texts exceed the file's field limit). A length and a
// seed from which the characters follow.
void Text(FuzzInput& in, WChar* out, Str* shown) {
    static const WChar kAlphabet[] = {'a', 'B', ' ', '\\', '.', '-', 0x3042, 0x6F22};
    WChar units[kRuleTextCap + 8];
    const int n = in.U8() % (kRuleTextCap + 8);
    unsigned x = in.U8();
    for (int i = 0; i < n; ++i) {
        x = (x * 37 + 11) & 0xFF;
        units[i] = kAlphabet[(x >> 3) % (sizeof kAlphabet / sizeof *kAlphabet)];
    }
    units[n] = 0;
    CopyRuleText(out, units);
    *shown = Str(out);
}

RuleItem Item(FuzzInput& in, Shown* shown) {
    RuleItem item{};
    item.flags = in.U32();
    item.value = in.U32();
    item.value2 = in.U32();
    item.id = in.Bit() ? -1 : in.I32();
    shown->flags = item.flags;
    shown->value = item.value;
    shown->value2 = item.value2;
    shown->id = item.id;
    Text(in, item.title, &shown->title);
    Text(in, item.file, &shown->file);
    Text(in, item.cls, &shown->cls);
    return item;
}

bool SameRule(const Shown& a, const Shown& b) {
    return a.flags == b.flags && a.value == b.value && a.value2 == b.value2 && a.id == b.id &&
           a.title == b.title && a.file == b.file && a.cls == b.cls;
}

void CheckList(const RuleList& list, const std::vector<Shown>& shown) {
    FuzzCheck(list.count == static_cast<int>(shown.size()));
    for (int i = 0; i < list.count; ++i) {
        const Shown have = FromItem(*list.items[i]);
        const Shown& want = shown[static_cast<size_t>(i)];
        FuzzCheck(SameRule(have, want) && have.hasComments == want.hasComments &&
                  have.comments == want.comments);
    }
}

void Edit(FuzzInput& in, RuleList* list, std::vector<Shown>* shown) {
    const uint8_t op = in.U8();
    const int count = static_cast<int>(shown->size());
    // Mostly a row of the list, now and then one before or past it.
    const int i = static_cast<int>(in.U8() % (count + 3)) - 1;
    const bool valid = i >= 0 && i < count;
    switch (op % 5) {
    case 0: {
        Shown s{};
        const RuleItem item = Item(in, &s);
        const int at = in.Bit() ? i : static_cast<int>(in.U32());
        const int where = at < 0 || at > count ? count : at;
        FuzzCheck(RuleListInsert(list, at, item) == where);
        shown->insert(shown->begin() + where, s);
        FuzzCheck(list->changed);
        break;
    }
    case 1: {
        Shown s{};
        const RuleItem item = Item(in, &s);
        FuzzCheck(RuleListReplace(list, i, item) == valid);
        if (valid) {
            Shown& old = (*shown)[static_cast<size_t>(i)];
            s.hasComments = old.hasComments;
            s.comments = old.comments;
            old = s;
        }
        break;
    }
    case 2: {
        const int next = RuleListDelete(list, i);
        if (valid) {
            shown->erase(shown->begin() + i);
            FuzzCheck(next == (i < count - 1 ? i : -1) && list->changed);
        } else {
            FuzzCheck(next == -1);
        }
        break;
    }
    case 3: {
        const int d = in.Bit() ? 1 : -1;
        const int to = RuleListMove(list, i, d);
        if (!valid) {
            FuzzCheck(to == i);
            break;
        }
        // As the list view moves a row: up one place, or down one place.
        int want = i + d;
        want = want < 0 ? 0 : want > count - 1 ? count - 1 : want;
        FuzzCheck(to == want);
        const Shown moving = (*shown)[static_cast<size_t>(i)];
        shown->erase(shown->begin() + i);
        shown->insert(shown->begin() + want, moving);
        break;
    }
    default: {
        const bool checked = in.Bit();
        RuleListSetChecked(list, i, checked);
        if (valid) {
            uint32_t& flags = (*shown)[static_cast<size_t>(i)].flags;
            flags = checked ? flags | kRuleInUse : flags & ~kRuleInUse;
        }
        break;
    }
    }
}

// The first rule whose title, file or class the file cannot hold, or -1.
int FirstTooLong(const std::vector<Shown>& shown) {
    for (size_t i = 0; i < shown.size(); ++i)
        for (const Str* s : {&shown[i].title, &shown[i].file, &shown[i].cls})
            if (RuleTextBytes(s->c_str()) > kRuleTextBytes) return static_cast<int>(i);
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int edits = in.U8() % 16;
    // The edits come first; what is left after them is the file.
    size_t used = 0;
    const uint8_t* script = in.Take(kEditBytes * static_cast<size_t>(edits), &used);
    const char* bytes = reinterpret_cast<const char*>(in.p);
    const size_t length = in.n;
    if (CheckTextBytes(bytes, length, 65536) != TextFine) return 0;
    RuleList list{};
    if (RuleListLoad(&list, bytes, static_cast<int>(length), kNoTitle) < 0) return 0;
    FuzzCheck(!list.changed);
    std::vector<Shown> shown;
    for (int i = 0; i < list.count; ++i)
        shown.push_back(FromItem(*list.items[i]));
    const std::string trailing = list.trailing ? list.trailing : "";

    for (size_t at = 0; at + kEditBytes <= used; at += kEditBytes) {
        FuzzInput edit{script + at, kEditBytes};
        Edit(edit, &list, &shown);
        CheckList(list, shown);
    }

    // The write-back, read again.
    std::vector<RuleEntryW> entries(static_cast<size_t>(list.count) + 1);
    RuleListEntries(list, entries.data());
    int bad = -2;
    const long n = FormatRuleFile(entries.data(), list.count, list.trailing, nullptr, 0, &bad);
    if (n < 0) {
        FuzzCheck(bad == FirstTooLong(shown) && bad >= 0);
        RuleListFree(&list);
        return 0;
    }
    FuzzCheck(FirstTooLong(shown) == -1);
    std::vector<char> text(static_cast<size_t>(n) + 1);
    FuzzCheck(FormatRuleFile(entries.data(), list.count, list.trailing, text.data(), n, nullptr) ==
              n);
    RuleList again{};
    FuzzCheck(RuleListLoad(&again, text.data(), static_cast<int>(n), kNoTitle) == list.count);
    for (int i = 0; i < again.count; ++i) {
        Shown want = shown[static_cast<size_t>(i)];
        if (want.title.empty()) want.title = kNoTitle;
        const Shown have = FromItem(*again.items[i]);
        FuzzCheck(SameRule(have, want) && have.comments == want.comments);
    }
    FuzzCheck(std::string(again.trailing ? again.trailing : "") == trailing);
    RuleListFree(&again);
    RuleListFree(&list);
    return 0;
}
