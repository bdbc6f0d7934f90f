#pragma once
// The settings text "Kelo64.ini": one NUL-terminated 8-bit block, read and edited in memory so
// that comments, unknown keys and the order of lines survive a save. Portable; the file side
// (IniLoad, IniSave, IniMakePath) is in ini_file.h.
#include <cstddef>
#include <cstdint>
#include "common/wchar16.h"

// The whole file plus a terminating NUL, on the process heap; owned by the caller.
using IniText = char*;

int ParseDecA(const char* s);
uint32_t ParseHexA(const char* s);

// Why the bytes of a text file cannot be taken whole as 8-bit text: the reader would drop what
// follows a NUL, and a UTF-16 file reads as nothing at all. Writing such a file back would
// lose what the user wrote, so the settings program leaves it as it is.
enum TextFault : int {
    TextFine,
    TextTooLarge, // `limit` bytes or more
    TextUtf16,    // a UTF-16 byte-order mark, or the zero bytes of UTF-16 text
    TextNul,      // a zero byte anywhere else
};
TextFault CheckTextBytes(const char* bytes, size_t size, size_t limit);
// The UTF-8 byte-order mark: skipped where a text starts and kept where it is.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// Past the UTF-8 byte-order mark at the start of `text` (text itself when it has none).
const char* SkipUtf8Mark(const char* text);

// Wraps a copy of `size` bytes in a new IniText; null on failure.
IniText IniFromBytes(const char* bytes, size_t size);
void IniFree(IniText text);

// Cursor-based scans: see the settings format. Both return null when nothing is found.
char* IniFindSection(const char* section, char** cursor);
char* IniFindKey(const char* key, char** cursor);

int IniGetString(const char* section, const char* key, const WChar* def, WChar* out, int cap,
                 const char* text);
int IniGetInt(const char* section, const char* key, int def, const char* text);
uint32_t IniGetHex(const char* section, const char* key, uint32_t def, const char* text);
int IniGetHexList(const char* section, const char* key, const uint32_t* defs, uint32_t* out,
                  int count, const char* text);

// Setters return the text to use from then on (the block may move). On an allocation failure
// they return null and the old text stays valid and owned by the caller.
IniText IniSetString(const char* section, const char* key, const WChar* value, IniText text);
IniText IniSetInt(const char* section, const char* key, int value, IniText text);
IniText IniSetHex(const char* section, const char* key, uint32_t value, IniText text);
int IniDeleteKey(const char* section, const char* key, IniText text);
