#pragma once
// Stand-ins of the shell windows that the main program looks for, in the test process: a
// taskbar ("Shell_TrayWnd" with its "TrayNotifyWnd"), which receives the WM_COPYDATA records
// that Shell_NotifyIconW sends and answers them as a shell would, and a desktop ("Progman" with
// "SHELLDLL_DefView" and "SysListView32"). Pump the test thread (harness::WaitUntil) so that
// the records arrive.
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// One Shell_NotifyIconW call as the shell received it.
struct TrayRecord {
    DWORD op; // NIM_ADD, NIM_MODIFY, NIM_DELETE
    HWND wnd;
    UINT id;
    UINT flags;
    UINT callbackMsg;
    std::wstring tip;
    UINT width, height, bpp;
    std::vector<uint8_t> iconBits; // mask, then colour (GetBitmapBits), empty without NIF_ICON
    bool accepted;
};

class Shell {
  public:
    bool Create();
    void Destroy();
    HWND taskbar() const { return taskbar_; }
    HWND trayArea() const { return trayArea_; }
    HWND desktop() const { return desktop_; }
    HWND desktopList() const { return list_; }
    // The shell refuses every call while false (a shell that is not ready).
    void SetAccepting(bool on) { accepting_ = on; }
    const std::vector<TrayRecord>& records() const { return records_; }
    void Clear() { records_.clear(); }
    // A restarted shell knows no icons.
    void ForgetIcons() { icons_.clear(); }
    // Whether the shell holds icon id of wnd now.
    bool HasIcon(HWND wnd, UINT id) const;
    // Index of the first record from `from` on that satisfies the test, or -1 (pumps).
    template <class Pred> int WaitRecord(size_t from, DWORD timeoutMs, Pred pred);
    static LRESULT CALLBACK TaskbarProc(HWND h, UINT m, WPARAM w, LPARAM l);

  private:
    LRESULT OnCopyData(const COPYDATASTRUCT* cds);
    HWND taskbar_ = nullptr, trayArea_ = nullptr, desktop_ = nullptr, view_ = nullptr,
         list_ = nullptr;
    bool accepting_ = true;
    std::vector<TrayRecord> records_;
    std::vector<std::pair<HWND, UINT>> icons_;
};

// The colour pixels of a record's icon as 0xRRGGBB, row by row from the top (32-bit icons).
std::vector<uint32_t> IconPixels(const TrayRecord& r);

} // namespace standin

#include "tests/harness/harness.h"

template <class Pred> int standin::Shell::WaitRecord(size_t from, DWORD timeoutMs, Pred pred) {
    int found = -1;
    harness::WaitUntil(
        [&] {
            for (size_t i = from; i < records_.size(); ++i)
                if (pred(records_[i])) {
                    found = static_cast<int>(i);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}
