#include "main/program_start.h"

#include "common/strutil.h"

namespace {

bool IsPathSeparator(WChar c) {
    return c == '\\' || c == '/' || c == ':';
}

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
        if (IsPathSeparator(path[i])) last = i;
    dir[0] = 0;
    if (last < 0 || last + 1 >= kStartCap - 1) return;
    for (int i = 0; i <= last; ++i)
        dir[i] = path[i];
    dir[last + 1] = 0;
}

bool IsBlank(WChar c) {
    return c == ' ' || c == '\t';
}

// Whether the file name at the end of `path` (n units) has an extension.
bool HasExtension(const WChar* path, int n) {
    for (int i = n - 1; i >= 0 && !IsPathSeparator(path[i]); --i)
        if (path[i] == '.') return true;
    return false;
}

// The program file of an unquoted command line: the longest cut of `text` before a blank (or
// its end) that names an existing file, or does with ".exe" added as the system would. A text
// whose first word holds no separator names a file in `programDir`. Writes the file into
// `app` and returns the length of `text` it took; 0 when no cut names a file that fits.
int ResolveProgram(const WChar* text, const WChar* programDir, FileExistsFn exists, void* context,
                   WChar* app) {
    app[0] = 0;
    if (!exists) return 0;
    bool bare = true;
    for (int i = 0; text[i] && !IsBlank(text[i]); ++i)
        bare = bare && !IsPathSeparator(text[i]);
    const int dirLen = bare ? StringLengthW(programDir) : 0;
    int end = 0;
    while (end < kStartCap && text[end])
        ++end;
    for (int cut = end; cut > 0; --cut) {
        if (IsBlank(text[cut - 1]) || (text[cut] && !IsBlank(text[cut]))) continue;
        if (dirLen + cut > kStartCap - 1) continue;
        int len = 0;
        Append(app, len, programDir, dirLen, kStartCap);
        Append(app, len, text, cut, kStartCap);
        if (exists(context, app)) return cut;
        if (!HasExtension(app, len) && len + 4 <= kStartCap - 1) {
            Append(app, len, KW(".exe"), 4, kStartCap);
            if (exists(context, app)) return cut;
        }
    }
    app[0] = 0;
    return 0;
}

} // namespace

bool BuildStartCommand(const WChar* text, const WChar* argument, const WChar* programDir,
                       FileExistsFn exists, void* context, StartCommand* out) {
    out->application[0] = 0;
    out->commandLine[0] = 0;
    out->directory[0] = 0;
    if (!text) return false;
    while (IsBlank(*text))
        ++text;
    if (!*text) return false;

    const int cap = kStartCap - 1; // 259 characters at most
    int len = 0;
    if (*text == '"') {
        int close = 1;
        while (text[close] && text[close] != '"')
            ++close;
        DirectoryOf(text + 1, close - 1, out->directory);
        Append(out->commandLine, len, text, cap, cap + 1);
    } else {
        const int taken = ResolveProgram(text, programDir, exists, context, out->application);
        const int appLen = StringLengthW(out->application);
        // Never a cut line: what is cut may be the end of a path.
        if (!taken || appLen + 2 + StringLengthW(text + taken) > cap) {
            out->application[0] = 0;
            return false;
        }
        Append(out->commandLine, len, KW("\""), 1, cap + 1);
        Append(out->commandLine, len, out->application, appLen, cap + 1);
        Append(out->commandLine, len, KW("\""), 1, cap + 1);
        Append(out->commandLine, len, text + taken, cap, cap + 1);
        DirectoryOf(out->application, appLen, out->directory);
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
    if (position < 1 || position > 9) position = 9;
    auto at = [](int where, int free) { return where == 0 ? 0 : where == 2 ? free : free / 2; };
    return {at(kColumn[position], areaWidth - w), at(kRow[position], areaHeight - h)};
}
