// Pictures of the settings program's windows for the test artefacts.
#include "settings/setdlg_fixture_win_test.h"

#include <algorithm>
#include <cstdlib>

namespace setdlg {

namespace {

int Distance(COLORREF a, COLORREF b) {
    return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) +
           abs(GetBValue(a) - GetBValue(b));
}

// Whether the title bar on the screen has the colours of an active one: a point left of the
// caption buttons, above the text.
bool CaptionLooksActive(HWND h) {
    RECT r;
    if (!GetWindowRect(h, &r)) return false;
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, r.right - 4 * GetSystemMetrics(SM_CXSIZE),
                                r.top + GetSystemMetrics(SM_CYFRAME) + 2);
    ReleaseDC(nullptr, screen);
    const int active = std::min(Distance(c, GetSysColor(COLOR_ACTIVECAPTION)),
                                Distance(c, GetSysColor(COLOR_GRADIENTACTIVECAPTION)));
    const int inactive = std::min(Distance(c, GetSysColor(COLOR_INACTIVECAPTION)),
                                  Distance(c, GetSysColor(COLOR_GRADIENTINACTIVECAPTION)));
    return active < inactive;
}

} // namespace

bool ShowActive(HWND h) {
    // Without a window manager Wine may hand the foreground back to an older window when it
    // handles a late focus event, and a window activated from another process may keep, or
    // get again, the title bar of an inactive one: ask until the screen shows it active.
    DWORD_PTR done;
    return harness::WaitUntil(
        [&] {
            SetForegroundWindow(h);
            SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &done);
            harness::PumpFor(50);
            if (GetForegroundWindow() != h) return false;
            SendMessageTimeoutW(h, WM_NCACTIVATE, TRUE, 0, SMTO_NORMAL, kWait, &done);
            return CaptionLooksActive(h);
        },
        kWait);
}

bool SaveActiveWindowPng(HWND h, const std::wstring& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!ShowActive(h)) return false;
        const bool saved = SaveWindowPng(h, path);
        if (saved && CaptionLooksActive(h)) return true;
    }
    return false;
}

std::wstring ShotDir() {
    std::wstring d = harness::BinDir() + L"..\\screenshots\\";
    CreateDirectoryW(d.c_str(), nullptr);
    return d;
}

bool SaveWindowPng(HWND h, const std::wstring& path) {
    RECT r;
    if (!GetWindowRect(h, &r)) return false;
    const int w = r.right - r.left, hgt = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -hgt, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, hgt, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    // The DIB holds BGR, rows padded to 4 bytes.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * hgt);
    for (int y = 0; y < hgt; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(bits) + y * stride;
        for (int x = 0; x < w; ++x)
            rgb[static_cast<size_t>(y) * w + x] =
                (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    }
    DeleteObject(bmp);
    return harness::SavePng(path, w, hgt, rgb);
}

} // namespace setdlg
