// Benchmark only: the least a mouse hook can do to send a wheel turn to the window under the
// cursor, as the yardstick for what the product's hook costs.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    MinMouseProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_MOUSEWHEEL && lParam) {
        const MOUSEHOOKSTRUCTEX* hs = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
        HWND under = WindowFromPoint(hs->pt);
        if (under && under != hs->hwnd) {
            PostMessageW(under, WM_MOUSEWHEEL, MAKEWPARAM(0, HIWORD(hs->mouseData)),
                         MAKELPARAM(hs->pt.x, hs->pt.y));
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
