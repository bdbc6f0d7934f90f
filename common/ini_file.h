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
// `name` in the running program's folder; its length, 0 when it does not fit or the module
// path cannot be had (out then holds the empty string).
int ProgramFolderFile(const WChar* name, WChar* out, int cap);

// What reading a text file found.
enum FileState : int {
    FileRead,     // the text is there (perhaps empty)
    FileMissing,  // no such file
    FileLocked,   // it exists but cannot be opened or read (another program holds it)
    FileTooLarge, // `limit` bytes or more: not read
    FileUtf16,    // read, but UTF-16: the 8-bit readers would see nothing of it
    FileNul,      // read, but a zero byte would cut it short
    FileNoMemory,
};
// Reads a whole file of fewer than `limit` bytes into a NUL-terminated heap block (freed with
// HeapFreeBytes) and says what it found through *state; *length is the byte count. The block
// is there for FileRead, FileUtf16 and FileNul, null otherwise.
char* LoadTextFile(const WChar* path, size_t limit, size_t* length, FileState* state);
// The whole file as an IniText; null when it cannot be read, is empty, or is 65536 bytes or
// more. *state (when given) says why: an empty file counts as missing.
IniText IniLoad(const WChar* path, FileState* state = nullptr);
// Writes the text (without its NUL) to a temporary file beside `path`, flushes it and then
// replaces `path` with it, so a failed save leaves the old file as it was. Returns the bytes
// written, 0 on failure (also for a text of 65536 bytes or more, which could not be read back).
int IniSave(const WChar* path, const char* text);
