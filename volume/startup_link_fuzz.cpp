// The Startup shortcut's names from arbitrary program paths, folders and file names found in the
// folder: the split against a plain reading of the path, and the shortcut path and search
// pattern against their whole texts, within buffers of any size.
// fuzz-max-len: 4096 (paths of a few hundred units, a folder's file name)
#include <cstdint>
#include <vector>

#include "tests/fuzz_input.h"
#include "volume/startup_link.h"

namespace {

using Units = std::vector<WChar>;

bool IsSeparator(WChar c) {
    return c == '\\' || c == '/' || c == ':';
}

int Length(const WChar* s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

void CheckSplit(const WChar* target, bool ok, const StartupLinkName& name) {
    const int end = Length(target);
    int last = -1;
    for (int i = 0; i < end; ++i)
        if (IsSeparator(target[i])) last = i;
    FuzzCheck(ok == (last >= 0 && last + 1 < end));
    if (!ok) return;
    FuzzCheck(name.nameStart == last + 1);
    int dot = -1;
    for (int i = name.nameStart + 1; i < end; ++i)
        if (target[i] == '.') dot = i;
    FuzzCheck(name.nameEnd == (dot > 0 ? dot : end));
    // The folder: up to the separator, with it for a root ("\", "C:\") or a bare drive ("C:").
    const bool root = target[last] == ':' || last == 0 || target[last - 1] == ':';
    FuzzCheck(name.dirLength == (root ? last + 1 : last));
}

void CheckFits(const Units& out, int n, int cap, const Units& want) {
    FuzzCheck(out[static_cast<size_t>(cap)] == 0x7777); // nothing past the buffer
    if (static_cast<int>(want.size()) + 1 > cap) {
        FuzzCheck(n == 0);
        return;
    }
    FuzzCheck(n == static_cast<int>(want.size()));
    for (int i = 0; i < n; ++i)
        FuzzCheck(out[static_cast<size_t>(i)] == want[static_cast<size_t>(i)]);
    FuzzCheck(out[static_cast<size_t>(n)] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int cap = in.U16() % 400;
    Units target = in.String(600);
    Units folder = in.String(600);
    Units found = in.String(40);

    StartupLinkName name{-1, -1, -1};
    const bool ok = StartupLinkSplit(target.data(), &name);
    CheckSplit(target.data(), ok, name);

    Units out(static_cast<size_t>(cap) + 1, 0x7777);
    if (ok) {
        const int n = StartupLinkPath(folder.data(), target.data(), name, out.data(), cap);
        Units want(folder.begin(), folder.end() - 1);
        want.push_back('\\');
        want.insert(want.end(), target.begin() + name.nameStart, target.begin() + name.nameEnd);
        for (char c : {'.', 'l', 'n', 'k'})
            want.push_back(static_cast<WChar>(c));
        CheckFits(out, n, cap, want);
    }

    out.assign(static_cast<size_t>(cap) + 1, 0x7777);
    const int n = StartupLinkPattern(folder.data(), out.data(), cap);
    Units want(folder.begin(), folder.end() - 1);
    for (char c : {'\\', '*', '.', 'l', 'n', 'k'})
        want.push_back(static_cast<WChar>(c));
    CheckFits(out, n, cap, want);

    const int len = Length(found.data());
    auto lower = [](WChar c) { return c >= 'A' && c <= 'Z' ? static_cast<WChar>(c + 32) : c; };
    const bool link = len > 4 && found[static_cast<size_t>(len - 4)] == '.' &&
                      lower(found[static_cast<size_t>(len - 3)]) == 'l' &&
                      lower(found[static_cast<size_t>(len - 2)]) == 'n' &&
                      lower(found[static_cast<size_t>(len - 1)]) == 'k';
    FuzzCheck(StartupLinkIsLinkName(found.data()) == link);
    return 0;
}
