// The main program's settings, loaded from the file beside the program.
#include "common/config.h"

#include <windows.h>

#include "common/ini_file.h"
#include "common/version.h"

MainSettings g_MainSettings;

int LoadMainSettings(const WChar* name, FileState* state) {
    WChar path[MAX_PATH];
    // A path that does not fit reads as no file: every value then takes its default.
    if (state) *state = FileMissing;
    IniText text = IniMakePath(path, MAX_PATH, name) ? IniLoad(path, state) : nullptr;
    unsigned long major = 0;
    GetWinVersion(nullptr, &major);
    const int loaded = LoadMainSettingsText(&g_MainSettings, text, static_cast<unsigned>(major));
    IniFree(text);
    return loaded;
}
