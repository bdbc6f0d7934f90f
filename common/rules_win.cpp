// Rule files on disk and the named mapping of their image.
#include <windows.h>

#include <cstring>

#include "common/heap.h"
#include "common/ini_file.h"
#include "common/rules.h"
#include "common/strutil.h"

namespace {

// Turns a rule file's name into a path, loads and parses its text, and publishes the packed rules
// in a named file mapping. RuleFilePath settles the path for both LoadRuleFileText and
// RuleFileExists; ParseRuleFile builds on the loader, and BuildRuleImage on the parser. Parsed
// records and their text travel as a pair, and FreeRuleFile releases both.
bool HasDirectory(const WChar* name) {
    for (const WChar* p = name; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') return true;
    return false;
}

} // namespace

// A name with a backslash, slash or colon is copied as it stands, so "dir\a.ini" stays relative to
// the current directory.
bool RuleFilePath(const WChar* name, WCHAR* out, int cap) {
    if (!name || !*name) return false;
    if (!HasDirectory(name)) {
        return ProgramFolderFile(name, out, cap) != 0;
    }
    const int len = StringLengthW(name);
    // The terminator needs room too: with a cap of 260, a name of 259 units fits and one of 260 is
    // refused.
    if (len + 1 > cap) return false;
    memcpy(out, name, sizeof(WCHAR) * (len + 1));
    return true;
}

char* LoadRuleFileText(const WChar* name, int* length, FileState* state) {
    FileState found = FileMissing;
    size_t got = 0;
    WCHAR path[MAX_PATH];
    char* text = RuleFilePath(name, path, MAX_PATH)
                     ? LoadTextFile(path, kRuleFileLimit, &got, &found)
                     : nullptr;
    // An empty file gives null text but keeps the state the loader reported, so callers tell it
    // from a missing file by the state, not by the pointer.
    if (text && got == 0) {
        HeapFreeBytes(text);
        text = nullptr;
    }
    if (length) *length = static_cast<int>(got);
    if (state) *state = found;
    return text;
}

bool RuleFileExists(const WChar* name) {
    WCHAR path[MAX_PATH];
    return RuleFilePath(name, path, MAX_PATH) &&
           GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

int ParseRuleFile(const WChar* name, RuleRecord** records, char** text) {
    // Both results are cleared first, so that they are null after a return of 0.
    if (records) *records = nullptr;
    if (text) *text = nullptr;
    if (!records || !text) return 0;
    char* loaded = LoadRuleFileText(name, nullptr);
    if (!loaded) return 0;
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
    // The count is set even when no image follows: null with a count of 2 means that rules were
    // read.
    if (ruleCount) *ruleCount = n;
    if (n <= 0) return nullptr;
    HANDLE mapping = nullptr;
    uint32_t size = RuleImageSize(recs, n, nullptr);
    WCHAR mapName[128];
    if (size && stem &&
        FormatRuleImageName(mapName, 128, stem,
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDesktopWindow())),
                            key, counter)) {
        // CreateFileMappingW also succeeds for a name already in use, and only the last error
        // tells. Clearing it keeps an older value from being taken for this call's.
        SetLastError(0);
        mapping =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, mapName);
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
    // The name lasts only while the mapping is held open, so the caller keeps this handle for as
    // long as others must find the image.
    return mapping;
}
