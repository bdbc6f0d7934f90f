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

char* LoadRuleText(const WCHAR* path) {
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
        } else {
            HeapFreeBytes(text);
            text = nullptr;
        }
    }
    CloseHandle(file);
    return text;
}

// One text of a rule in the code page: at most 127 bytes, without best-fit substitutes, so a
// name never turns into another program's or window's name. Returns the length, 0 for none.
int ToRuleText(const WChar* s, char (&out)[128]) {
    out[0] = 0;
    if (!s || !*s)
        return 0;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, s, -1, out, sizeof out, nullptr, nullptr);
    if (n <= 0) {
        out[0] = 0;
        return 0;
    }
    return n - 1;
}

struct ConvertedRule {
    char title[128];
    char file[128];
    char cls[128];
    RuleLine line;
};

void Convert(const RuleEntryW& e, ConvertedRule& c) {
    ToRuleText(e.title, c.title);
    ToRuleText(e.file, c.file);
    int clsLen = ToRuleText(e.cls, c.cls);
    c.line = RuleLine{e.flags, e.value, e.value2, e.id, c.title, c.file, c.cls, clsLen};
}

}  // namespace

int ParseRuleFile(const WChar* name, RuleRecord** records, char** text) {
    if (records)
        *records = nullptr;
    if (text)
        *text = nullptr;
    if (!name || !*name || !records || !text)
        return 0;
    WCHAR path[MAX_PATH];
    if (!RulePath(name, path, MAX_PATH))
        return 0;
    char* loaded = LoadRuleText(path);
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

int WriteRuleFile(const WChar* name, const RuleEntryW* rules, int count) {
    if (!name || !*name || count < 0 || (count > 0 && !rules))
        return 0;
    if (count == 0)
        return DeleteFileW(name) || GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;

    // The whole text first: a list that would not read back (64 KiB or more) keeps the old file.
    auto* conv = static_cast<ConvertedRule*>(HeapAllocBytes(sizeof(ConvertedRule)));
    if (!conv)
        return 0;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        Convert(rules[i], *conv);
        total += static_cast<size_t>(FormatRuleLine(conv->line, nullptr, 0));
    }
    if (total >= kRuleFileLimit) {
        HeapFreeBytes(conv);
        return 0;
    }
    auto* text = static_cast<char*>(HeapAllocBytes(total + 1));
    if (!text) {
        HeapFreeBytes(conv);
        return 0;
    }
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        Convert(rules[i], *conv);
        at += static_cast<size_t>(FormatRuleLine(conv->line, text + at, static_cast<int>(total + 1 - at)));
    }
    HeapFreeBytes(conv);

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
            ok = WriteFile(file, text, static_cast<DWORD>(total), &written, nullptr) && written == total &&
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
