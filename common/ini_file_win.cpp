// The settings file on disk: its path beside the program, loading it whole and saving it
// through a temporary file so that a failed save never leaves a half-written file.
#include "common/ini_file.h"

#include <windows.h>

#include <cstring>

#include "common/heap.h"
#include "common/strutil.h"

namespace {

constexpr DWORD kMaxIniBytes = 65535;

// Full path of the running program; its length, 0 when it cannot be had whole.
int ModulePath(WCHAR (&self)[MAX_PATH]) {
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    return static_cast<int>(n);
}

// Copies the pieces into out when all of them and a terminator fit; returns the total length,
// or 0 (with out emptied) when they do not. A null out asks for the length.
int Join(WChar* out, int cap, const WChar* a, int alen, const WChar* b, int blen, const WChar* c,
         int clen) {
    const int len = alen + blen + clen;
    if (!out) return len;
    if (len + 1 > cap) {
        if (cap > 0) out[0] = 0;
        return 0;
    }
    std::memcpy(out, a, sizeof(WChar) * alen);
    std::memcpy(out + alen, b, sizeof(WChar) * blen);
    std::memcpy(out + alen + blen, c, sizeof(WChar) * clen);
    out[len] = 0;
    return len;
}

} // namespace

int GetModulePathExt(WChar* out, int cap, const WChar* ext) {
    if (!ext) return 0;
    WCHAR self[MAX_PATH];
    const int n = ModulePath(self);
    if (!n) return 0;
    const int name = GetFileNamePosW(self);
    const int dot = GetExtensionPosW(self + name);
    const int base = (dot > 0 || self[name] == '.') ? name + dot : n;
    const int len = base + 1 + StringLengthW(ext);
    if (!out) return len;
    if (len + 1 > cap) return 0;
    return Join(out, cap, self, base, L".", 1, ext, StringLengthW(ext));
}

int IniMakePath(WChar* out, int cap, const WChar* name) {
    if (!name) return GetModulePathExt(out, cap, L"ini");
    const int nameLen = StringLengthW(name);
    const int dot = GetExtensionPosW(name);
    // The whole extension must be "ini": a plain prefix comparison would let "x.i" through.
    const bool isIni =
        name[dot] == '.' && nameLen - dot - 1 == 3 && CompareNoCaseW(name + dot + 1, L"ini") == 0;
    if (!isIni) return GetModulePathExt(out, cap, L"ini");
    // A name with a folder part is used as it stands.
    if (GetFileNamePosW(name) > 0) return Join(out, cap, name, nameLen, L"", 0, L"", 0);
    WCHAR self[MAX_PATH];
    const int n = ModulePath(self);
    if (!n) return 0;
    return Join(out, cap, self, GetFileNamePosW(self), name, nameLen, L"", 0);
}

int ProgramFolderFile(const WChar* name, WChar* out, int cap) {
    if (cap > 0) out[0] = 0;
    WCHAR self[MAX_PATH];
    if (!name || !ModulePath(self)) return 0;
    return Join(out, cap, self, GetFileNamePosW(self), name, StringLengthW(name), L"", 0);
}

char* LoadTextFile(const WChar* path, size_t limit, size_t* length, FileState* state) {
    *length = 0;
    *state = FileMissing;
    if (!path || !*path) return nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) *state = FileLocked;
        return nullptr;
    }
    char* text = nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        *state = FileLocked;
    } else if (static_cast<unsigned long long>(size.QuadPart) >= limit) {
        *state = FileTooLarge;
    } else {
        const DWORD want = static_cast<DWORD>(size.QuadPart);
        text = static_cast<char*>(HeapAllocBytes(want + 1));
        DWORD read = 0;
        if (!text) {
            *state = FileNoMemory;
        } else if (!ReadFile(file, text, want, &read, nullptr) || read > want) {
            HeapFreeBytes(text);
            text = nullptr;
            *state = FileLocked;
        } else {
            text[read] = 0;
            *length = read;
            const TextFault fault = CheckTextBytes(text, read, limit);
            *state = fault == TextUtf16 ? FileUtf16 : fault == TextNul ? FileNul : FileRead;
        }
    }
    CloseHandle(file);
    return text;
}

IniText IniLoad(const WChar* path, FileState* state) {
    size_t length = 0;
    FileState found;
    char* text = LoadTextFile(path, kMaxIniBytes + 1, &length, &found);
    if (text && length == 0) {
        HeapFreeBytes(text);
        text = nullptr;
        found = FileMissing;
    }
    if (state) *state = found;
    return text;
}

int IniSave(const WChar* path, const char* text) {
    if (!path || !*path || !text) return 0;
    const size_t len = std::strlen(text);
    // A file this large would read back as missing: keep the old one instead.
    if (len > kMaxIniBytes) return 0;

    // A read-only settings file is never replaced (writing it in place would be refused too).
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return 0;

    // The temporary file goes beside the target so the final rename stays on one volume.
    WCHAR dir[MAX_PATH];
    const int pos = GetFileNamePosW(path);
    if (pos >= MAX_PATH) return 0;
    if (pos == 0) {
        dir[0] = '.';
        dir[1] = 0;
    } else {
        std::memcpy(dir, path, sizeof(WCHAR) * pos);
        dir[pos] = 0;
    }
    WCHAR temp[MAX_PATH];
    if (!GetTempFileNameW(dir, L"kel", 0, temp)) return 0;

    bool ok = false;
    HANDLE file =
        CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ok = (len == 0 || WriteFile(file, text, static_cast<DWORD>(len), &written, nullptr)) &&
             written == len && FlushFileBuffers(file);
        ok = CloseHandle(file) && ok;
    }
    if (ok) ok = MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileW(temp);
        return 0;
    }
    return static_cast<int>(len);
}
