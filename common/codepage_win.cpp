// Win32 side of the code page seam: the system's own ANSI code page and its rules.
#include "common/codepage.h"

#include <windows.h>

const char* CpNextA(const char* p) {
    return CharNextA(p);
}

const WChar* CpNextW(const WChar* p) {
    return CharNextW(p);
}

WChar CpLowerW(WChar c) {
    // A value below 0x10000 in place of the pointer lowers that one character.
    return static_cast<WChar>(LOWORD(reinterpret_cast<ULONG_PTR>(
        CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c))))));
}

char CpLowerA(char c) {
    ULONG_PTR in = static_cast<unsigned char>(c);
    return static_cast<char>(
        LOBYTE(LOWORD(reinterpret_cast<ULONG_PTR>(CharLowerA(reinterpret_cast<LPSTR>(in))))));
}

bool CpEqualNoCaseA(const char* a, int alen, const char* b, int blen) {
    if (alen < 0 || blen < 0) return false;
    if (alen == 0 || blen == 0) return alen == blen;
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, alen, b, blen) == CSTR_EQUAL;
}

int CpToWide(const char* s, int len, WChar* out, int cap) {
    if (!s || len <= 0 || (out && cap <= 0)) return 0;
    return MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, s, len, out, out ? cap : 0);
}

int CpFromWide(const WChar* s, int len, char* out, int cap) {
    if (!s || len <= 0 || (out && cap <= 0)) return 0;
    // No best fit: a name must never turn into another name.
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, s, len, out, out ? cap : 0, nullptr,
                               nullptr);
}
