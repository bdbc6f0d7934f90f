#pragma once
// UTF-16 text in portable code. On Windows it is wchar_t, so the Win32 side passes its strings
// straight through; on the host it is char16_t, so the portable logic is tested with the same
// 16-bit units it meets on Windows.
#ifdef _WIN32
using WChar = wchar_t;
#define KW(s) L##s
#else
using WChar = char16_t;
#define KW(s) u##s
#endif
static_assert(sizeof(WChar) == 2, "UTF-16 units are 16 bits");
