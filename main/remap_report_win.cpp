/*
 * Carries out a remapping report in the main program: it decodes the parameters, may show them in
 * the about window, then adjusts the pointer speed and starts the entry's command line. The speed
 * from before a press stays in g_savedSpeed between calls until a release, a cancel or
 * RestoreMouseSpeed uses it up.
 */
#include "main/remap_report_win.h"

#include <cwchar>

#include "common/config.h"
#include "main/main_state.h"
#include "main/remap_report.h"
#include "main/resource.h"
#include "main/window_commands_win.h"

namespace {

// The speed before a remapped button changed it; 0 when none is saved.
uint32_t g_savedSpeed = 0;

// Windows takes the speed from pvParam; Wine 8 reads it from uiParam, so it goes in both.
void SetSpeed(uint32_t speed) {
    // The last argument 0 keeps the change out of the user profile.
    SystemParametersInfoW(SPI_SETMOUSESPEED, speed,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(speed)), 0);
}

} // namespace

void OnLLMouseReport(HWND mainWnd, uint32_t state, WPARAM wParam, LPARAM lParam, bool acts) {
    const RemapReport r = DecodeRemapReport(wParam, static_cast<uint64_t>(lParam));
    if ((g_MainSettings.DebugFlag & ReportLLMouse) && (state & AboutShown)) {
        wchar_t line[96];
        swprintf(line, 96, L"LLMsReport Msg=0x%04X PropOrd=%d pt=(%d,%d)", r.message,
                 static_cast<int>(r.entry), r.x, r.y);
        SetDlgItemTextW(mainWnd, IDC_ABOUT_TEXT, line);
    }
    if (!acts) return;
    const uint32_t wanted = g_MainSettings.MouseSpeed;
    int current = 0;
    if (wanted && !SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &current, 0)) current = 0;
    switch (RemapSpeedChange(r.message, wanted, static_cast<uint32_t>(current), g_savedSpeed)) {
    case SpeedApply:
        g_savedSpeed = static_cast<uint32_t>(current);
        SetSpeed(wanted);
        break;
    case SpeedRestore:
        RestoreMouseSpeed();
        break;
    case SpeedKeep:
        break;
    }
    // The entry is tested first because a release carries 0xFFFF, which must not index
    // BtnExecFile.
    if (RemapRunsEntry(r) && g_MainSettings.BtnExecFile[r.entry])
        RunProgram(g_MainSettings.BtnExecFile[r.entry], nullptr);
}

// Clearing the saved value makes a repeated call do nothing.
void RestoreMouseSpeed() {
    if (!g_savedSpeed) return;
    SetSpeed(g_savedSpeed);
    g_savedSpeed = 0;
}
