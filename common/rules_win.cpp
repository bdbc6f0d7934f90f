// Rule files on disk and the named mapping of their image.
#include <windows.h>

#include <cstring>

#include "common/heap.h"
#include "common/rules.h"
#include "common/strutil.h"

namespace {

bool HasDirectory(const WChar* name) {
    for (const WChar* p = name; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':')
            return true;
    return false;
}

// A bare name is looked for beside the running program.
bool RulePath(const WChar* name, WCHAR* out, int cap) {
    int len = StringLengthW(name);
    if (HasDirectory(name)) {
        if (len + 1 > cap)
            return false;
        memcpy(out, name, sizeof(WCHAR) * (len + 1));
        return true;
    }
    WCHAR module[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    int dir = GetFileNamePosW(module);
    if (dir + len + 1 > cap)
        return false;
    memcpy(out, module, sizeof(WCHAR) * dir);
    memcpy(out + dir, name, sizeof(WCHAR) * (len + 1));
    return true;
}

char* LoadRuleText(const WCHAR* path, int* length) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    char* text = nullptr;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        size.QuadPart < static_cast<LONGLONG>(kRuleFileLimit)) {
        DWORD want = static_cast<DWORD>(size.QuadPart);
        text = static_cast<char*>(HeapAllocBytes(want + 1));
        DWORD got = 0;
        if (text && ReadFile(file, text, want, &got, nullptr)) {
            text[got] = 0;
            if (length)
                *length = static_cast<int>(got);
        } else {
            HeapFreeBytes(text);
            text = nullptr;
        }
    }
    CloseHandle(file);
    return text;
}

}  // namespace

char* LoadRuleFileText(const WChar* name, int* length) {
    if (length)
        *length = 0;
    WCHAR path[MAX_PATH];
    if (!name || !*name || !RulePath(name, path, MAX_PATH))
        return nullptr;
    return LoadRuleText(path, length);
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

void* BuildRuleImage(const WChar* name, const WChar* stem, unsigned counter, int* ruleCount) {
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
                            counter)) {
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

int WriteRuleFile(const WChar* name, const RuleEntryW* rules, int count, const char* trailing, int* bad) {
    if (bad)
        *bad = -1;
    if (!name || !*name || count < 0 || (count > 0 && !rules))
        return 0;
    if (count == 0)
        return DeleteFileW(name) || GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;

    // A read-only file is the user's decision to keep it. Windows refuses to replace it anyway;
    // Wine's rename would not, so it is asked here.
    DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return 0;

    // The whole text first: a list that would not read back (64 KiB or more) keeps the old file.
    long total = FormatRuleFile(rules, count, trailing, nullptr, 0, bad);
    if (total < 0 || total >= static_cast<long>(kRuleFileLimit))
        return 0;
    auto* text = static_cast<char*>(HeapAllocBytes(static_cast<size_t>(total) + 1));
    if (!text)
        return 0;
    long at = FormatRuleFile(rules, count, trailing, text, total, bad);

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
