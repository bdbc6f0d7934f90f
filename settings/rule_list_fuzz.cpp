// The rule page's list over arbitrary rule files: a file the reader cannot take whole is
// refused; any other one, loaded and written back (as one edit of another rule would), reads
// again as the same rules with the same comments, so an edit never changes the rules around it.
// fuzz-max-len: 70000 (files of 64 KiB or more are refused)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/heap.h"
#include "common/ini_text.h"
#include "settings/rule_list.h"
#include "tests/fuzz_input.h"

namespace {

bool Same(const WChar* a, const WChar* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool SameBytes(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

const WChar kNoTitle[] = KW("(no title)");

// The list's text as the writer would put it in the file; null when the writer refuses.
char* Format(const RuleList& list) {
    auto* entries = static_cast<RuleEntryW*>(
        HeapAllocBytes(sizeof(RuleEntryW) * static_cast<size_t>(list.count + 1)));
    if (!entries) return nullptr;
    RuleListEntries(list, entries);
    char* text = nullptr;
    const long n = FormatRuleFile(entries, list.count, list.trailing, nullptr, 0, nullptr);
    if (n >= 0 && (text = static_cast<char*>(HeapAllocBytes(static_cast<size_t>(n) + 1)))) {
        FuzzCheck(FormatRuleFile(entries, list.count, list.trailing, text, n, nullptr) == n);
        text[n] = 0;
    }
    HeapFreeBytes(entries);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    if (CheckTextBytes(bytes, size, 65536) != TextFine) return 0;
    RuleList first{};
    if (RuleListLoad(&first, bytes, static_cast<int>(size), kNoTitle) < 0) return 0;
    char* text = Format(first);
    if (text) {
        RuleList again{};
        FuzzCheck(RuleListLoad(&again, text, static_cast<int>(std::strlen(text)), kNoTitle) ==
                  first.count);
        for (int i = 0; i < first.count; ++i) {
            const RuleItem& a = *first.items[i];
            const RuleItem& b = *again.items[i];
            FuzzCheck(a.flags == b.flags && a.value == b.value && a.value2 == b.value2 &&
                      a.id == b.id);
            FuzzCheck(Same(a.title, b.title) && Same(a.file, b.file) && Same(a.cls, b.cls));
            FuzzCheck(SameBytes(a.comments, b.comments));
        }
        FuzzCheck(SameBytes(first.trailing, again.trailing));
        RuleListFree(&again);
        HeapFreeBytes(text);
    }
    RuleListFree(&first);
    return 0;
}
