#pragma once
// Bounded copies, file-name and extension positions, comparisons and parsers of UTF-16 and
// 8-bit text. Portable; the character steps and lowering go through the code page seam.
#include <cstdint>

#include "common/wchar16.h"

int CopyStringN(WChar* dst, const WChar* src, int size);
int GetFileNamePosW(const WChar* path);
int GetFileNamePosA(const char* path);
int GetExtensionPosW(const WChar* s);
int CompareStringNW(const WChar* a, const WChar* b, int n);
int ParseDecW(const WChar* s);
// The longest signed 32-bit decimal, "-2147483648", and its terminator.
constexpr int kDecCapacity = 12;
// `value` as a signed decimal into out (kDecCapacity units). Returns the length.
int FormatDecW(int32_t value, WChar* out);
// `stem` followed by `value` as a signed decimal into out of cap units. Returns the length, 0
// (and nothing written) when it does not fit.
int FormatStemDecW(WChar* out, int cap, const WChar* stem, int32_t value);
int CompareNoCaseW(const WChar* a, const WChar* b);
int CompareNoCaseA(const char* a, const char* b);
int StringLengthW(const WChar* s);
// Window class names as the hooks compare them: exact length, ASCII letters alike in either case
// (the names they look for are ASCII). A length below 0 counts as 0; two empty names are equal.
// No allocation and no system call, so hook procedures may use it.
bool ClassNameEqualW(const WChar* a, int alen, const WChar* b, int blen);
// Whether the class name begins with `prefix` of `plen` units, compared the same way.
bool ClassNameStartsW(const WChar* s, int len, const WChar* prefix, int plen);
