// The settings file of the settings program: read once at start, written on OK over the bytes
// on disk, refusing to write over a file that changed since it was read or cannot be read.
#include <windows.h>

#include <cstring>

#include "common/heap.h"
#include "common/ini_file.h"
#include "settings/app_win.h"
#include "settings/resource.h"

SettingsApp g_App;
SettingsData g_Settings;

namespace {

// The bytes read at start or written last (null: there was no file).
IniText g_Baseline;

bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// A file that exists and has bytes but cannot be opened for reading (another program holds it
// without sharing): writing over it would lose what it holds.
bool ExistsButUnreadable(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &a))
        return GetLastError() == ERROR_SHARING_VIOLATION;
    if (a.nFileSizeLow == 0 && a.nFileSizeHigh == 0) return false;
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return true;
    CloseHandle(f);
    return false;
}

template <class Write> SaveResult SaveWith(const wchar_t* name, bool overwrite, Write write) {
    wchar_t path[MAX_PATH];
    if (!IniMakePath(path, MAX_PATH, name)) return SaveWriteFailed;
    IniText text = IniLoad(path);
    if (!text && ExistsButUnreadable(path)) return SaveUnreadable;
    if (!overwrite && !SameText(text, g_Baseline)) {
        IniFree(text);
        return SaveChangedOnDisk;
    }
    if (!write(&text)) {
        IniFree(text);
        return SaveNoMemory;
    }
    if (!text || !IniSave(path, text)) {
        IniFree(text);
        return SaveWriteFailed;
    }
    IniFree(g_Baseline);
    g_Baseline = text;
    return SaveDone;
}

} // namespace

int ProgramFolderFile(const wchar_t* name, wchar_t* out, int cap) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    while (n > 0 && self[n - 1] != L'\\' && self[n - 1] != L'/' && self[n - 1] != L':')
        --n;
    const int len = static_cast<int>(n) + lstrlenW(name);
    if (len + 1 > cap) return 0;
    std::memcpy(out, self, n * sizeof(wchar_t));
    lstrcpyW(out + n, name);
    return len;
}

int LoadText(UINT id, wchar_t* out, int cap) {
    if (cap <= 0) return 0;
    out[0] = 0;
    return LoadStringW(g_App.module, id, out, cap);
}

bool LoadSettings(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    IniText text = IniMakePath(path, MAX_PATH, name) ? IniLoad(path) : nullptr;
    LoadSettingsText(&g_Settings, text);
    IniFree(g_Baseline);
    g_Baseline = text;
    return text != nullptr;
}

SaveResult SaveSettings(const wchar_t* name, bool overwrite) {
    const SaveScope scope{static_cast<unsigned>(g_App.osMajor), g_App.hotkeyPageOpened,
                          g_App.buttonPageOpened};
    return SaveWith(name, overwrite,
                    [&](IniText* t) { return SaveSettingsText(g_Settings, scope, t); });
}

SaveResult SaveDebugSettings(const wchar_t* name, bool overwrite) {
    return SaveWith(name, overwrite,
                    [](IniText* t) { return SaveDebugSettingsText(g_Settings, t); });
}

bool SaveSettingsAsking(HWND owner, bool debugOnly) {
    wchar_t caption[64];
    wchar_t text[512];
    LoadText(IDS_SAVE_CAPTION, caption, 64);
    bool overwrite = false;
    for (;;) {
        const SaveResult r = debugOnly ? SaveDebugSettings(kSettingsFileName, overwrite)
                                       : SaveSettings(kSettingsFileName, overwrite);
        if (r == SaveDone) return true;
        if (r == SaveChangedOnDisk) {
            LoadText(IDS_SAVE_CHANGED, text, 512);
            if (MessageBoxW(owner, text, caption, MB_ICONWARNING | MB_YESNO) != IDYES) return false;
            overwrite = true;
            continue;
        }
        LoadText(r == SaveUnreadable ? IDS_SAVE_UNREADABLE : IDS_SAVE_WRITE, text, 512);
        MessageBoxW(owner, text, caption, MB_ICONERROR | MB_OK);
        return false;
    }
}
