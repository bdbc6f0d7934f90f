#include "main/settings_load_win.h"

#include "common/config.h"
#include "common/ini_file.h"
#include "main/resource.h"

namespace {

// What the last load found that the user has not been told yet; FileRead when nothing.
FileState g_unread = FileRead;
bool g_telling = false;

} // namespace

bool LoadSettingsFile(HWND mainWnd) {
    FileState state = FileMissing;
    LoadMainSettings(L"Kelo64.ini", &state);
    // A UTF-16 file or one with a NUL reads as far as the reader gets, as ever.
    if (state == FileTooLarge || state == FileLocked || state == FileNoMemory) {
        g_unread = state;
        SetTimer(mainWnd, kTimerSettingsUnread, 0, nullptr);
    }
    return state == FileMissing;
}

void OnSettingsUnreadTimer(HWND mainWnd) {
    KillTimer(mainWnd, kTimerSettingsUnread);
    // A timer of another program, or a second one while the box is open, shows nothing.
    if (g_unread == FileRead || g_telling) return;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const UINT reason = g_unread == FileTooLarge ? IDS_SETTINGS_TOO_LARGE : IDS_SETTINGS_LOCKED;
    g_unread = FileRead;
    wchar_t path[MAX_PATH] = L"";
    IniMakePath(path, MAX_PATH, L"Kelo64.ini");
    wchar_t format[256], why[128], text[1024];
    if (!LoadStringW(module, IDS_SETTINGS_UNREAD, format, 256)) return;
    if (!LoadStringW(module, reason, why, 128)) why[0] = 0;
    // The path goes in through the format's %s, never into the format itself.
    wsprintfW(text, format, path, why);
    g_telling = true;
    MessageBoxW(mainWnd, text, L"Kelo64", MB_ICONWARNING | MB_OK);
    g_telling = false;
}
