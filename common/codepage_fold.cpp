// The lowering table of the byte-wise comparisons: each byte lowered on its own depends on the
// byte and the system's ANSI code page alone, so the system is asked once per process for all
// 256 of them and a comparison costs a table look-up per byte instead of a call.
#include "common/codepage.h"

namespace {

// Zero until filled; threads that race fill it with the same values.
char g_lower[256];
int g_lowerReady;

} // namespace

const char* CpLowerTableA() {
    if (!__atomic_load_n(&g_lowerReady, __ATOMIC_ACQUIRE)) {
        for (int i = 0; i < 256; ++i)
            __atomic_store_n(&g_lower[i], CpLowerA(static_cast<char>(i)), __ATOMIC_RELAXED);
        __atomic_store_n(&g_lowerReady, 1, __ATOMIC_RELEASE);
    }
    return g_lower;
}
