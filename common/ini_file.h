#pragma once
// The settings file on disk (Win32 side): where it is, loading it into an IniText and
// writing one back.
#include "common/ini_text.h"
#include "common/wchar16.h"

// Full path of the running program with its extension replaced by `ext` (a file name without
// '.' keeps its name whole). Returns the length without terminator, 0 when the module path
// cannot be had or the result plus terminator does not fit; with a null out, the length needed.
int GetModulePathExt(WChar* out, int cap, const WChar* ext);
// Path of the settings file `name`: a name that does not end in ".ini" gives the program's own
// path with extension ini; a name with '\', '/' or ':' is used as it stands; any other name is
// looked for in the program's folder. Returns the length, 0 when it does not fit (out then
// holds the empty string); with a null out, the length needed.
int IniMakePath(WChar* out, int cap, const WChar* name);
// The whole file as an IniText; null when it cannot be read, is empty, or is 65536 bytes or
// more.
IniText IniLoad(const WChar* path);
// Writes the text (without its NUL) to a temporary file beside `path`, flushes it and then
// replaces `path` with it, so a failed save leaves the old file as it was. Returns the bytes
// written, 0 on failure (also for a text of 65536 bytes or more, which could not be read back).
int IniSave(const WChar* path, const char* text);
