#pragma once
// Process-wide state of the settings program, set up at start and read by the frame and the
// pages, and the settings file beside the program.
#include <windows.h>

#include "common/ini_file.h"
#include "settings/settings_data.h"

struct SettingsApp {
    HINSTANCE module;
    unsigned long platformId;
    unsigned long osMajor;  // pages test >= 6 for Vista and later
    UINT notifyMsg;         // "KeloNotifyMsg"
    UINT layeredMask;       // LoadLayeredApi
    bool hotkeyPageOpened;  // the hotkey page was created: its keys are saved
    bool buttonPageOpened;  // the mouse-button page was created
    FileState settingsFile; // what the load found; only FileRead and FileMissing are written
};
extern SettingsApp g_App;
extern SettingsData g_Settings;

constexpr wchar_t kSettingsFileName[] = L"Kelo64.ini";

// String `id` of the program's string table into out (cut to cap); its length.
int LoadText(UINT id, wchar_t* out, int cap);

// Reads the file into g_Settings (every default when it cannot be read) and remembers its
// bytes; what it found (also kept in g_App.settingsFile).
FileState LoadSettings(const wchar_t* name);
// Tells the user that the file at `path` is left as it is, and why.
void ShowFileRefused(HWND owner, const wchar_t* path, FileState state);

enum SaveResult {
    SaveDone,
    SaveChangedOnDisk, // the file differs from what was read: not written
    SaveUnreadable,    // the file exists but cannot be read now (locked): not written
    SaveRefused,       // the file cannot be read whole (size, encoding): never written
    SaveWriteFailed,   // read-only, locked, full disk: the old file stays
    SaveNoMemory,
};
// Writes g_Settings into the file, keeping every other byte of it. Refuses a file changed
// since it was read unless `overwrite`. After success the written bytes become the ones read.
SaveResult SaveSettings(const wchar_t* name, bool overwrite);
// The debug dialog's save ("DebugFlag" and "HkDbgHook"), with the same checks.
SaveResult SaveDebugSettings(const wchar_t* name, bool overwrite);
// Saves (or, with `debugOnly`, saves the debug keys) and tells the user what failed, offering
// to overwrite a file changed meanwhile; true when the file was written.
bool SaveSettingsAsking(HWND owner, bool debugOnly);

// Posts a control code to the main program when it runs.
void Notify(unsigned code);
