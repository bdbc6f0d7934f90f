// A rule file written whole in place of the old one.
#include <windows.h>

#include <cstring>

#include "common/heap.h"
#include "common/ini_file.h"
#include "common/ini_text.h"
#include "common/rule_writer.h"
#include "common/rules.h"
#include "common/strutil.h"

int WriteRuleFile(const WChar* name, const RuleEntryW* rules, int count, const char* trailing,
                  int* bad, bool utf8Mark) {
    if (bad) *bad = -1;
    WCHAR path[MAX_PATH];
    if (!RuleFilePath(name, path, MAX_PATH) || count < 0 || (count > 0 && !rules)) return 0;
    name = path;

    // A read-only file is the user's decision to keep it. Windows refuses to replace it anyway;
    // Wine's rename would not, so it is asked here.
    DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return 0;

    // The whole text first: a list that would not read back (64 KiB or more) keeps the old file.
    const long mark = utf8Mark ? 3 : 0;
    const long body = FormatRuleFile(rules, count, trailing, nullptr, 0, bad);
    const long total = body + mark;
    if (body < 0 || total >= static_cast<long>(kRuleFileLimit)) return 0;
    auto* text = static_cast<char*>(HeapAllocBytes(static_cast<size_t>(total) + 1));
    if (!text) return 0;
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
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ok = file != INVALID_HANDLE_VALUE;
        if (ok) {
            DWORD written = 0;
            ok = WriteFile(file, text, static_cast<DWORD>(total), &written, nullptr) &&
                 written == static_cast<DWORD>(total) && FlushFileBuffers(file);
            ok = CloseHandle(file) && ok;
        }
        if (ok)
            ok = MoveFileExW(temp, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok) DeleteFileW(temp);
    }
    HeapFreeBytes(text);
    return ok ? 1 : 0;
}
