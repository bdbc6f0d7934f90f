#include "main/program_start.h"

#include "common/strutil.h"

namespace {

bool IsPathSeparator(WChar c) { return c == '\\' || c == '/' || c == ':'; }

// Appends at most `n` units of `src` while the whole stays below `cap` units.
void Append(WChar* dst, int& len, const WChar* src, int n, int cap) {
    for (int i = 0; i < n && src[i] && len < cap - 1; ++i)
        dst[len++] = src[i];
    dst[len] = 0;
}

// The directory part of `path[0, n)` up to and including its last separator, if it fits.
void DirectoryOf(const WChar* path, int n, WChar* dir) {
    int last = -1;
    for (int i = 0; i < n; ++i)
        if (IsPathSeparator(path[i]))
            last = i;
    dir[0] = 0;
    if (last < 0 || last + 1 >= kStartCap - 1)
        return;
    for (int i = 0; i <= last; ++i)
        dir[i] = path[i];
    dir[last + 1] = 0;
}

} // namespace

bool BuildStartCommand(const WChar* text, const WChar* argument, const WChar* programDir,
                       StartCommand* out) {
    out->commandLine[0] = 0;
    out->directory[0] = 0;
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text)
        return false;

    const int cap = kStartCap - 1; // 259 characters at most
    int len = 0;
    if (*text == '"') {
        int close = 1;
        while (text[close] && text[close] != '"')
            ++close;
        DirectoryOf(text + 1, close - 1, out->directory);
        Append(out->commandLine, len, text, cap, cap + 1);
    } else {
        int token = 0;
        while (text[token] && text[token] != ' ')
            ++token;
        bool hasPath = false;
        for (int i = 0; i < token; ++i)
            hasPath = hasPath || IsPathSeparator(text[i]);
        if (hasPath) {
            DirectoryOf(text, token, out->directory);
            Append(out->commandLine, len, text, cap, cap + 1);
        } else {
            int dirLen = StringLengthW(programDir);
            if (dirLen + StringLengthW(text) + 3 > cap)
                return false;
            Append(out->commandLine, len, KW("\""), 1, cap + 1);
            Append(out->commandLine, len, programDir, dirLen, cap + 1);
            Append(out->commandLine, len, text, token, cap + 1);
            Append(out->commandLine, len, KW("\""), 1, cap + 1);
            Append(out->commandLine, len, text + token, cap, cap + 1);
            int dirOut = 0;
            Append(out->directory, dirOut, programDir, dirLen, kStartCap);
        }
    }
    if (argument && *argument && len < cap - 1) {
        Append(out->commandLine, len, KW(" "), 1, cap + 1);
        Append(out->commandLine, len, argument, cap, cap + 1);
    }
    return true;
}

PlacePoint PlaceInArea(int position, int areaWidth, int areaHeight, int w, int h) {
    // Column and row of each position: 0 left/top, 1 centre, 2 right/bottom.
    static constexpr signed char kColumn[10] = {1, 0, 2, 1, 0, 2, 1, 0, 2, 1};
    static constexpr signed char kRow[10] = {1, 1, 1, 0, 0, 0, 2, 2, 2, 1};
    if (position < 1 || position > 9)
        position = 9;
    auto at = [](int where, int free) { return where == 0 ? 0 : where == 2 ? free : free / 2; };
    return {at(kColumn[position], areaWidth - w), at(kRow[position], areaHeight - h)};
}
