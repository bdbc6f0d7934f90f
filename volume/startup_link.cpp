#include "volume/startup_link.h"

namespace {

int Length(const WChar* s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

WChar LowerAscii(WChar c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<WChar>(c + 32) : c;
}

} // namespace

bool StartupLinkSplit(const WChar* target, StartupLinkName* out) {
    if (!target) return false;
    int nameStart = 0;
    int dot = -1;
    int i = 0;
    for (; target[i]; ++i) {
        WChar c = target[i];
        if (c == '\\' || c == '/' || c == ':') {
            nameStart = i + 1;
            dot = -1; // a dot in a directory is no extension
        } else if (c == '.') {
            dot = i;
        }
    }
    const int end = i;
    if (nameStart == 0 || nameStart == end) return false;
    // A leading dot ("\.profile") is part of the name, not an extension; without a dot the whole
    // file name names the shortcut.
    out->nameStart = nameStart;
    out->nameEnd = dot > nameStart ? dot : end;
    int sep = nameStart - 1;
    int dirLength = sep;
    // "C:\prog.exe" and "\prog.exe" start in the root, which needs its backslash ("C:" alone is
    // the current directory of drive C); "C:prog.exe" starts in that current directory, "C:".
    if (target[sep] == ':' || sep == 0 || target[sep - 1] == ':') dirLength = sep + 1;
    out->dirLength = dirLength;
    return true;
}

int StartupLinkPath(const WChar* folder, const WChar* target, const StartupLinkName& name,
                    WChar* out, int cap) {
    static const WChar kExt[] = {'.', 'l', 'n', 'k'};
    const int folderLength = Length(folder);
    const int baseLength = name.nameEnd - name.nameStart;
    const long long total = static_cast<long long>(folderLength) + 1 + baseLength + 4;
    if (cap <= 0 || total + 1 > cap) return 0;
    int n = 0;
    for (int i = 0; i < folderLength; ++i)
        out[n++] = folder[i];
    out[n++] = '\\';
    for (int i = name.nameStart; i < name.nameEnd; ++i)
        out[n++] = target[i];
    for (WChar c : kExt)
        out[n++] = c;
    out[n] = 0;
    return n;
}

int StartupLinkPattern(const WChar* folder, WChar* out, int cap) {
    static const WChar kPattern[] = {'\\', '*', '.', 'l', 'n', 'k'};
    const int folderLength = Length(folder);
    if (cap <= 0 || folderLength + 6 >= cap) return 0;
    int n = 0;
    for (int i = 0; i < folderLength; ++i)
        out[n++] = folder[i];
    for (WChar c : kPattern)
        out[n++] = c;
    out[n] = 0;
    return n;
}

bool StartupLinkIsLinkName(const WChar* name) {
    static const WChar kExt[] = {'.', 'l', 'n', 'k'};
    const int n = Length(name);
    if (n <= 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (LowerAscii(name[n - 4 + i]) != kExt[i]) return false;
    }
    return true;
}
