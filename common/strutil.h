#pragma once
// Bounded copies, file-name and extension positions, comparisons and parsers of UTF-16 and
// 8-bit text. Portable; the character steps and lowering go through the code page seam.
#include "common/wchar16.h"

int CopyStringN(WChar* dst, const WChar* src, int size);
int GetFileNamePosW(const WChar* path);
int GetFileNamePosA(const char* path);
int GetExtensionPosW(const WChar* s);
int CompareStringNW(const WChar* a, const WChar* b, int n);
int ParseDecW(const WChar* s);
int CompareNoCaseW(const WChar* a, const WChar* b);
int CompareNoCaseA(const char* a, const char* b);
int StringLengthW(const WChar* s);
