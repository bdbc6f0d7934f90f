// System version and module version resources. version.dll is not linked: it is loaded from
// the system folder at first use and its three functions are bound by name.
#include "common/version.h"

#include <windows.h>

#include "common/heap.h"
#include "common/strutil.h"
#include "common/system_dll.h"

namespace {

using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// Null until bound; a failed attempt is retried by the next use. Two threads binding at once
// store the same values.
HMODULE g_version;
SizeFn g_size;
InfoFn g_info;
QueryFn g_query;

bool BindVersion() {
    if (g_query) return true;
    // From the system folder: a bare name would be searched in the folder of whatever program
    // the hook DLL runs in.
    HMODULE module = LoadSystemLibrary(L"version.dll");
    if (!module) return false;
    auto size = reinterpret_cast<SizeFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetFileVersionInfoSizeW")));
    auto info = reinterpret_cast<InfoFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetFileVersionInfoW")));
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "VerQueryValueW")));
    if (!size || !info || !query) {
        FreeLibrary(module);
        return false;
    }
    g_version = module;
    g_size = size;
    g_info = info;
    g_query = query;
    return true;
}

// The version resource of the module at path (null or empty: the running program), on the
// heap; null on failure.
void* LoadVersionBlock(const WChar* path) {
    if (!BindVersion()) return nullptr;
    WCHAR self[MAX_PATH];
    if (!path || !*path) {
        const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return nullptr;
        path = self;
    }
    DWORD handle = 0;
    const DWORD size = g_size(path, &handle);
    if (!size) return nullptr;
    void* block = HeapAllocBytes(size);
    if (!block) return nullptr;
    if (!g_info(path, 0, size, block)) {
        HeapFreeBytes(block);
        return nullptr;
    }
    return block;
}

void PutHex4(WCHAR* out, unsigned v) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<WCHAR>(kDigits[(v >> (12 - 4 * i)) & 0xF]);
}

} // namespace

unsigned long GetFileVersionNumber(const WChar* path, unsigned long* low) {
    void* block = LoadVersionBlock(path);
    if (!block) return 0;
    void* data = nullptr;
    UINT len = 0;
    unsigned long high = 0;
    if (g_query(block, L"\\", &data, &len) && data && len >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
        if (fixed->dwSignature == 0xFEEF04BD) {
            high = fixed->dwFileVersionMS;
            if (low) *low = fixed->dwFileVersionLS;
        }
    }
    HeapFreeBytes(block);
    return high;
}

int GetVersionText(const WChar* path, WChar* buf, int size, const WChar* versionSep,
                   const WChar* legalSep, const WChar* commentsSep) {
    void* block = LoadVersionBlock(path);
    if (!block) return 0;
    void* data = nullptr;
    UINT len = 0;
    if (!g_query(block, L"\\VarFileInfo\\Translation", &data, &len) || !data || len < 4) {
        HeapFreeBytes(block);
        return 0;
    }
    const auto* translation = static_cast<const WORD*>(data);
    // "\StringFileInfo\llllcccc\" followed by the value name.
    WCHAR key[64];
    const int prefix = CopyStringN(key, L"\\StringFileInfo\\", 64);
    PutHex4(key + prefix, translation[0]);
    PutHex4(key + prefix + 4, translation[1]);
    key[prefix + 8] = '\\';
    key[prefix + 9] = 0;
    WCHAR* name = key + prefix + 9;

    struct Piece {
        const WChar* sep;
        const WCHAR* value;
    };
    const Piece pieces[] = {
        {L"", L"ProductName"},
        {versionSep, L"ProductVersion"},
        {legalSep, L"LegalCopyright"},
        {commentsSep, L"Comments"},
    };
    if (buf && size > 0) buf[0] = 0;
    int total = 0;
    for (const Piece& piece : pieces) {
        if (!piece.sep) continue;
        CopyStringN(name, piece.value, 64 - (prefix + 9));
        WCHAR* text = nullptr;
        len = 0;
        if (!g_query(block, key, reinterpret_cast<void**>(&text), &len) || !text || !len || !*text)
            continue;
        if (!buf) {
            total += static_cast<int>(len) + StringLengthW(piece.sep);
            continue;
        }
        if (piece.value == pieces[0].value) {
            if (StringLengthW(text) < size) total += CopyStringN(buf + total, text, size - total);
            continue;
        }
        total += CopyStringN(buf + total, piece.sep, size - total);
        total += CopyStringN(buf + total, text, size - total);
    }
    HeapFreeBytes(block);
    return total;
}
