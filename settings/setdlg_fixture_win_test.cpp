// Pictures of the settings program's windows for the test artefacts.
#include "settings/setdlg_fixture_win_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace setdlg {

namespace {

uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void Be32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    Be32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Be32(out, Crc(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

} // namespace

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
    const COLORREF c =
        GetPixel(screen, r.right - 4 * GetSystemMetrics(SM_CXSIZE), r.top + GetSystemMetrics(SM_CYFRAME) + 2);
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

    // Rows: a filter byte 0, then RGB (the DIB holds BGR, rows padded to 4 bytes).
    const int stride = (w * 3 + 3) & ~3;
    std::string raw;
    for (int y = 0; y < hgt; ++y) {
        raw += '\0';
        const uint8_t* row = static_cast<const uint8_t*>(bits) + y * stride;
        for (int x = 0; x < w; ++x) {
            raw += static_cast<char>(row[3 * x + 2]);
            raw += static_cast<char>(row[3 * x + 1]);
            raw += static_cast<char>(row[3 * x]);
        }
    }
    DeleteObject(bmp);
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size() || raw.empty();) {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z += static_cast<char>(pos + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
        if (raw.empty()) break;
    }
    Be32(z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Be32(ihdr, static_cast<uint32_t>(w));
    Be32(ihdr, static_cast<uint32_t>(hgt));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && ok;
}

} // namespace setdlg
