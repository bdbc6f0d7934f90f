// Rule files on disk and the named mapping of their image.
#include <windows.h>

#include <cstring>

#include "common/heap.h"
#include "common/ini_file.h"
#include "common/rules.h"
#include "common/strutil.h"

namespace {

bool HasDirectory(const WChar* name) {
    for (const WChar* p = name; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':')
            return true;
    return false;
}

// A bare name is looked for beside the running program, whatever the current folder is.
bool RulePath(const WChar* name, WCHAR* out, int cap) {
    if (!name || !*name)
        return false;
    if (!HasDirectory(name)) {
        return ProgramFolderFile(name, out, cap) != 0;
    }
    const int len = StringLengthW(name);
    if (len + 1 > cap)
        return false;
    memcpy(out, name, sizeof(WCHAR) * (len + 1));
    return true;
}

}  // namespace

char* LoadRuleFileText(const WChar* name, int* length, FileState* state) {
    FileState found = FileMissing;
    size_t got = 0;
    WCHAR path[MAX_PATH];
    char* text = RulePath(name, path, MAX_PATH) ? LoadTextFile(path, kRuleFileLimit, &got, &found)
                                                : nullptr;
    if (text && got == 0) {
        HeapFreeBytes(text);
        text = nullptr;
    }
    if (length)
        *length = static_cast<int>(got);
    if (state)
        *state = found;
    return text;
}

bool RuleFileExists(const WChar* name) {
    WCHAR path[MAX_PATH];
    return RulePath(name, path, MAX_PATH) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

int ParseRuleFile(const WChar* name, RuleRecord** records, char** text) {
    if (records)
        *records = nullptr;
    if (text)
        *text = nullptr;
    if (!records || !text)
        return 0;
    char* loaded = LoadRuleFileText(name, nullptr);
    if (!loaded)
        return 0;
    RuleRecord* recs = nullptr;
    int n = ParseRuleBuffer(loaded, &recs);
    if (n <= 0) {
        HeapFreeBytes(loaded);
        return 0;
    }
    *records = recs;
    *text = loaded;
    return n;
}

void FreeRuleFile(RuleRecord* records, char* text) {
    HeapFreeBytes(records);
    HeapFreeBytes(text);
}

void* BuildRuleImage(const WChar* name, const WChar* stem, uint32_t key, unsigned counter,
                     int* ruleCount) {
    RuleRecord* recs = nullptr;
    char* text = nullptr;
    int n = ParseRuleFile(name, &recs, &text);
    if (ruleCount)
        *ruleCount = n;
    if (n <= 0)
        return nullptr;
    HANDLE mapping = nullptr;
    uint32_t size = RuleImageSize(recs, n, nullptr);
    WCHAR mapName[128];
    if (size && stem &&
        FormatRuleImageName(mapName, 128, stem,
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDesktopWindow())),
                            key, counter)) {
        SetLastError(0);
        mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, mapName);
        // An object of that name that is not ours may be smaller than the image and is not ours
        // to fill: publish nothing rather than write into it.
        if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mapping);
            mapping = nullptr;
        }
        if (mapping) {
            void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
            if (view) {
                FillRuleImage(recs, n, view, size);
                UnmapViewOfFile(view);
            } else {
                CloseHandle(mapping);
                mapping = nullptr;
            }
        }
    }
    FreeRuleFile(recs, text);
    return mapping;
}

int WriteRuleFile(const WChar* name, const RuleEntryW* rules, int count, const char* trailing, int* bad,
                  bool utf8Mark) {
    if (bad)
        *bad = -1;
    WCHAR path[MAX_PATH];
    if (!RulePath(name, path, MAX_PATH) || count < 0 || (count > 0 && !rules))
        return 0;
    name = path;

    // A read-only file is the user's decision to keep it. Windows refuses to replace it anyway;
    // Wine's rename would not, so it is asked here.
    DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return 0;

    // The whole text first: a list that would not read back (64 KiB or more) keeps the old file.
    const long mark = utf8Mark ? 3 : 0;
    const long body = FormatRuleFile(rules, count, trailing, nullptr, 0, bad);
    const long total = body + mark;
    if (body < 0 || total >= static_cast<long>(kRuleFileLimit))
        return 0;
    auto* text = static_cast<char*>(HeapAllocBytes(static_cast<size_t>(total) + 1));
    if (!text)
        return 0;
    memcpy(text, kUtf8Mark, static_cast<size_t>(mark));
    long at = mark + FormatRuleFile(rules, count, trailing, text + mark, body, bad);

    // The temporary file goes beside the target so that the replacement stays on one volume.
    WCHAR dir[MAX_PATH];
    int pos = GetFileNamePosW(name);
    bool ok = at == total && pos < MAX_PATH;
    if (ok) {
        if (pos == 0) {
            dir[0] = L'.';
            dir[1] = 0;
        } else {
            memcpy(dir, name, sizeof(WCHAR) * pos);
            dir[pos] = 0;
        }
    }
    WCHAR temp[MAX_PATH];
    ok = ok && GetTempFileNameW(dir, L"kel", 0, temp);
    if (ok) {
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        ok = file != INVALID_HANDLE_VALUE;
        if (ok) {
            DWORD written = 0;
            ok = WriteFile(file, text, static_cast<DWORD>(total), &written, nullptr) && written == static_cast<DWORD>(total) &&
                 FlushFileBuffers(file);
            ok = CloseHandle(file) && ok;
        }
        if (ok)
            ok = MoveFileExW(temp, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok)
            DeleteFileW(temp);
    }
    HeapFreeBytes(text);
    return ok ? 1 : 0;
}
