// The Exec command lines' "%exe%" / "%dir%" expansion with arbitrary settings texts and paths of
// a foreign process (any length, quotes, separators, terminators inside), against a plain
// reference that builds the whole line first; and the close key's class list over arbitrary
// lists and class names, against a direct reading of the rule.
// fuzz-max-len: 4096 (an Exec line of the settings file and a path of the other process)
#include <cstdint>
#include <vector>

#include "common/codepage.h"
#include "common/strutil.h"
#include "main/hotkeys.h"
#include "tests/fuzz_input.h"

namespace {

using Units = std::vector<WChar>;

struct PathSource {
    const WChar* path;
    int length; // what the source answers
    int calls;
};

int GivePath(void* context, WChar* buf, int cap) {
    auto* s = static_cast<PathSource*>(context);
    ++s->calls;
    for (int i = 0; i < s->length && i < cap; ++i)
        buf[i] = s->path[i];
    return s->length;
}

bool TokenAt(const WChar* p, const char* token) {
    for (int i = 0; token[i]; ++i)
        if (p[i] != static_cast<WChar>(token[i])) return false;
    return true;
}

// The expansion as the rule reads: the whole line first, then whether it fits.
int ReferenceExpand(const WChar* text, const PathSource& source, int cap, Units* out) {
    bool quoted = false;
    bool asked = false;
    Units path;
    for (const WChar* p = text; *p;) {
        const bool exe = TokenAt(p, "%exe%");
        const bool dir = TokenAt(p, "%dir%");
        if (!exe && !dir) {
            out->push_back(*p);
            quoted = quoted != (*p == '"');
            ++p;
            continue;
        }
        // A line that overflowed before its first token never asked for the path.
        if (!asked && static_cast<int>(out->size()) >= cap) return kExpandTooLong;
        if (!asked) {
            asked = true;
            if (source.length <= 0 || source.length >= kExePathCap) return 0;
            path.assign(source.path, source.path + source.length);
            for (WChar c : path)
                if (c == '"') return kExpandRefused;
            path.push_back(0);
        }
        int len = source.length;
        if (dir) {
            const int name = GetFileNamePosW(path.data());
            len = name >= 2 ? name - 1 : 0;
        }
        const bool addQuotes = !quoted && len > 0;
        if (addQuotes) out->push_back('"');
        out->insert(out->end(), path.begin(), path.begin() + len);
        if (addQuotes) out->push_back('"');
        p += 5;
    }
    return static_cast<int>(out->size()) >= cap ? kExpandTooLong : static_cast<int>(out->size());
}

void CheckExpansion(FuzzInput& in) {
    const uint8_t shape = in.U8();
    const int cap = (shape & 1) ? 1 + in.U16() % 600 : 520;
    Units text = in.Text(900);
    // Tokens are rare in random units: plant some where the input says.
    const int plants = in.U8() % 4;
    for (int i = 0; i < plants && text.size() > 1; ++i) {
        const size_t at = in.U16() % (text.size() - 1);
        const char* token = in.Bit() ? "%exe%" : "%dir%";
        text.insert(text.begin() + static_cast<long>(at), token, token + 5);
    }
    Units path = in.Text(300);
    PathSource source{path.data(), static_cast<int>(path.size()) - 1, 0};
    if (shape & 2) source.length = static_cast<int>(in.U16() % 300); // claims a length of its own
    if (source.length > static_cast<int>(path.size()) - 1)
        source.length = static_cast<int>(path.size()) - 1;
    if (shape & 4) source.length = -source.length;

    std::vector<WChar> out(static_cast<size_t>(cap) + 1, 0x7777);
    const int n = ExpandExeTokensWith(text.data(), (shape & 8) ? nullptr : GivePath, &source,
                                      out.data(), cap);
    FuzzCheck(source.calls <= 1);
    if (shape & 8) source.length = 0;
    Units want;
    const int expect = ReferenceExpand(text.data(), source, cap, &want);
    FuzzCheck(n == expect);
    FuzzCheck(out[static_cast<size_t>(cap)] == 0x7777); // nothing past the buffer
    if (n >= 0) {
        FuzzCheck(out[static_cast<size_t>(n)] == 0);
        for (int i = 0; i < n; ++i)
            FuzzCheck(out[static_cast<size_t>(i)] == want[static_cast<size_t>(i)]);
    }
    if (n == 0 || n == kExpandRefused) FuzzCheck(out[0] == 0);
    if (n == kExpandTooLong) {
        // What was written is a terminated start of the line, within the buffer.
        int len = 0;
        while (len < cap && out[static_cast<size_t>(len)])
            ++len;
        FuzzCheck(len < cap);
        for (int i = 0; i < len; ++i)
            FuzzCheck(out[static_cast<size_t>(i)] == want[static_cast<size_t>(i)]);
    }
}

void CheckCloseList(FuzzInput& in) {
    const uint8_t shape = in.U8();
    Units cls = in.Text(300);
    std::vector<Units> names(in.U8() % 8);
    for (Units& name : names)
        name = in.Text(80);
    std::vector<WChar*> list;
    for (Units& name : names)
        list.push_back(name.data());
    list.push_back(nullptr);
    const WChar* className = (shape & 1) ? nullptr : cls.data();
    const bool got = CloseTargetIsDesktop(className, (shape & 2) ? nullptr : list.data());

    bool want = false;
    if (shape & 2)
        want = false;
    else if (names.empty())
        want = true;
    else if (className && className[0])
        for (const Units& name : names) {
            if (!name[0]) continue;
            bool same = true;
            for (size_t i = 0; className[i] && name[i]; ++i)
                same = same && CpLowerW(className[i]) == CpLowerW(name[i]);
            want = want || same;
        }
    FuzzCheck(got == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    CheckExpansion(in);
    CheckCloseList(in);
    return 0;
}
