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

// Files of 64 KiB or more are never read whole (the main program reads them as missing).
constexpr size_t kIniFileLimit = 65536;

// The bytes read at start or written last (null: there was no file).
IniText g_Baseline;
// Why the last save refused the file.
FileState g_Refusal = FileRead;

bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// A copy of the text on the heap, as IniText; null for null or when memory ran out.
IniText CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(HeapAllocBytes(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

// The file's bytes as the save starts from them; a file that cannot be read whole is refused,
// since writing it would lose what the reader could not see.
SaveResult Current(const wchar_t* path, IniText* text) {
    size_t length = 0;
    FileState state;
    *text = LoadTextFile(path, kIniFileLimit, &length, &state);
    if (state == FileRead || state == FileMissing) {
        if (*text && length == 0) {
            IniFree(*text);
            *text = nullptr;
        }
        return SaveDone;
    }
    IniFree(*text);
    *text = nullptr;
    g_Refusal = state;
    if (state == FileLocked) return SaveUnreadable;
    return state == FileNoMemory ? SaveNoMemory : SaveRefused;
}

template <class Write> SaveResult SaveWith(const wchar_t* name, bool overwrite, Write write) {
    if (g_App.settingsFile != FileRead && g_App.settingsFile != FileMissing) {
        g_Refusal = g_App.settingsFile;
        return SaveRefused;
    }
    wchar_t path[MAX_PATH];
    if (!IniMakePath(path, MAX_PATH, name)) return SaveWriteFailed;
    IniText text = nullptr;
    const SaveResult current = Current(path, &text);
    if (current != SaveDone) return current;
    if (!overwrite && !SameText(text, g_Baseline)) {
        IniFree(text);
        return SaveChangedOnDisk;
    }
    // The bytes on disk before the changes: when the changes leave them as they are, there is
    // nothing to write, and a file that cannot be written (read-only) is then no failure.
    IniText disk = CopyText(text);
    if (text && !disk) {
        IniFree(text);
        return SaveNoMemory;
    }
    if (!write(&text)) {
        IniFree(text);
        IniFree(disk);
        return SaveNoMemory;
    }
    const bool unchanged = text && disk && SameText(text, disk);
    IniFree(disk);
    if (!text || (!unchanged && !IniSave(path, text))) {
        IniFree(text);
        return SaveWriteFailed;
    }
    IniFree(g_Baseline);
    g_Baseline = text;
    return SaveDone;
}

} // namespace

int LoadText(UINT id, wchar_t* out, int cap) {
    if (cap <= 0) return 0;
    out[0] = 0;
    return LoadStringW(g_App.module, id, out, cap);
}

FileState LoadSettings(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    size_t length = 0;
    FileState state = FileMissing;
    IniText text = IniMakePath(path, MAX_PATH, name)
                       ? LoadTextFile(path, kIniFileLimit, &length, &state)
                       : nullptr;
    if (state != FileRead || length == 0) {
        // An empty file holds nothing to keep: it is written like a missing one.
        if (state == FileRead) state = FileMissing;
        IniFree(text);
        text = nullptr;
    }
    LoadSettingsText(&g_Settings, text);
    IniFree(g_Baseline);
    g_Baseline = text;
    g_App.settingsFile = state;
    return state;
}

void ShowFileRefused(HWND owner, const wchar_t* path, FileState state) {
    UINT reason = IDS_REFUSED_LOCKED;
    if (state == FileTooLarge) reason = IDS_REFUSED_TOO_LARGE;
    if (state == FileUtf16) reason = IDS_REFUSED_UTF16;
    if (state == FileNul) reason = IDS_REFUSED_NUL;
    wchar_t format[256], why[256], caption[64], text[1024];
    LoadText(IDS_FILE_REFUSED, format, 256);
    LoadText(reason, why, 256);
    LoadText(IDS_SAVE_CAPTION, caption, 64);
    // The path goes in through the format's %s, never into the format itself.
    wsprintfW(text, format, path, why);
    MessageBoxW(owner, text, caption, MB_ICONWARNING | MB_OK);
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
        if (r == SaveRefused) {
            wchar_t path[MAX_PATH];
            IniMakePath(path, MAX_PATH, kSettingsFileName);
            ShowFileRefused(owner, path, g_Refusal);
            return false;
        }
        LoadText(r == SaveUnreadable ? IDS_SAVE_UNREADABLE : IDS_SAVE_WRITE, text, 512);
        MessageBoxW(owner, text, caption, MB_ICONERROR | MB_OK);
        return false;
    }
}
