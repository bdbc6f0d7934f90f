#pragma once
// The ANSI code page seam of the 8-bit settings and rule files. On Windows: CharNextA,
// CompareStringA (LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE), MultiByteToWideChar and
// WideCharToMultiByte with CP_ACP. On the host: a table-driven code page 932, so the portable
// scanners are tested against the double-byte cases that Japanese systems produce.
#include "common/wchar16.h"

// Next character after p (one or two bytes; never past the terminating NUL).
const char* CpNextA(const char* p);
// Next UTF-16 character after p (CharNextW on Windows).
const WChar* CpNextW(const WChar* p);
// One character lowered on its own (CharLowerW / CharLowerA with the character in the low word).
WChar CpLowerW(WChar c);
char CpLowerA(char c);
// CpLowerA of every byte value, indexed by the byte as unsigned char; filled on first use.
const char* CpLowerTableA();
// Case-insensitive equality of two byte strings of the given lengths.
bool CpEqualNoCaseA(const char* a, int alen, const char* b, int blen);
// Converts `len` bytes (no terminator needed) to UTF-16. With a null out, returns the number
// of units needed; otherwise writes at most `cap` units (no terminator) and returns the number
// written, or 0 when they do not fit. Bytes the code page cannot map become its default
// character (no MB_ERR_INVALID_CHARS), so only a bad argument or a short buffer gives 0.
int CpToWide(const char* s, int len, WChar* out, int cap);
// Converts `len` UTF-16 units to the code page, with the same contract as CpToWide;
// characters the code page lacks become its default character.
int CpFromWide(const WChar* s, int len, char* out, int cap);
