/*
 * Registers the configured hotkeys with Windows and carries out their actions, mostly on the
 * foreground window. OnHotkey finds the table row by id and Act runs its action; a false answer
 * beeps if the row asks for it. The window usually belongs to another program, so the z-order
 * actions first ask whether it answers, while closing and showing are only posted. Settings come
 * from g_MainSettings and the main and desktop windows from the HotkeyEnv passed along.
 */
#include "main/hotkeys_win.h"

#include "common/config.h"
#include "common/wndutil.h"
#include "main/hotkeys.h"
#include "main/main_state.h"
#include "main/tray_win.h"
#include "main/volume_backend_win.h"
#include "main/wheel_actions_win.h"
#include "main/window_commands_win.h"

namespace {

// Bound of every wait on the foreground window, which belongs to another program.
constexpr UINT kAnswerMs = 100;
// Units with the terminator, for the line after each of the two expansions.
constexpr int kExpandCap = 512;

// A null window gets style 0 and fails the visible test, so the result of GetForegroundWindow can
// be passed in unchecked.
bool Usable(HWND wnd) {
    const LONG_PTR style = wnd ? GetWindowLongPtrW(wnd, GWL_STYLE) : 0;
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool HasStyle(HWND wnd, LONG_PTR bits) {
    return (GetWindowLongPtrW(wnd, GWL_STYLE) & bits) != 0;
}

bool Answers(HWND wnd) {
    return IsWndResponding(wnd, kAnswerMs) != FALSE;
}

// GetAsyncKeyState sets the top bit, the sign of its SHORT, while a key is down.
bool BothDown(int left, int right) {
    return GetAsyncKeyState(left) < 0 && GetAsyncKeyState(right) < 0;
}

int ExePathOf(void* wnd, WChar* buf, int cap) {
    return GetWndProcessPathW(static_cast<HWND>(wnd), buf, cap);
}

int ExpandExeTokens(HWND wnd, const wchar_t* text, wchar_t* out, int cap) {
    return ExpandExeTokensWith(text, ExePathOf, wnd, out, cap);
}

// Topmost on and off; SWP_NOACTIVATE keeps the focus where it is.
bool ToggleTopmost(HWND wnd) {
    if (!Usable(wnd) || !Answers(wnd)) return false;
    const bool topmost = (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowPos(wnd, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    return true;
}

// Raises the window within its band; a window on top already goes to the band's bottom. The
// window it trades places with is asked first too: it may belong to a hung program.
void RaiseOrSendToBottom(HWND wnd) {
    if (!Usable(wnd) || !Answers(wnd)) return;
    HWND top = ZOrderSearch(wnd, ZTop, WS_VISIBLE, true);
    // When the search finds nothing, the window counts as being on top already.
    if (top && top != wnd) {
        if (Answers(top)) RaiseInBand(wnd);
        return;
    }
    if (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) {
        HWND last = ZOrderSearch(wnd, ZBottom, WS_VISIBLE, true);
        if (!last || !Answers(last)) return;
    }
    SendToBandBottom(wnd);
}

bool StepPriority(const HotkeyEnv& env, HWND wnd, int direction) {
    if (!IsWindowVisible(wnd)) return false;
    const uint32_t options = PriorityOptions(
        env.osMajor, BothDown(VK_LSHIFT, VK_RSHIFT), BothDown(VK_LCONTROL, VK_RCONTROL),
        BothDown(VK_LMENU, VK_RMENU), BothDown(VK_LWIN, VK_RWIN));
    int level = 0;
    // A step at the end of the ladder counts as done, so the picture shows the level even when the
    // class did not change. On failure level is not written and no picture appears.
    if (!ChangePriority(wnd, direction, &level, options)) return false;
    ShowPriorityPicture(level);
    return true;
}

// Minimise or maximise, and back; ShowWindowAsync never waits for the window's thread.
bool ToggleShow(HWND wnd, LONG_PTR box, LONG_PTR state, int command) {
    if (!HasStyle(wnd, box) || !Usable(wnd)) return false;
    // SW_SHOWNOACTIVATE is SW_SHOWNORMAL without the activation, so it restores from both states.
    ShowWindowAsync(wnd, HasStyle(wnd, state) ? SW_SHOWNOACTIVATE : command);
    return true;
}

void CloseWindow(const HotkeyEnv& env, HWND wnd) {
    wchar_t cls[64];
    // A failed call leaves an empty class name, which only an empty list sends to the desktop.
    if (!GetClassNameW(wnd, cls, 64)) cls[0] = 0;
    HWND target = CloseTargetIsDesktop(cls, g_MainSettings.CloseProgmanCls) ? env.desktopWnd : wnd;
    // Without a usable target, for instance when there is no foreground window, nothing is closed
    // and the desktop window comes to the front instead.
    if (Usable(target))
        PostMessageW(target, WM_CLOSE, 0, 0); // the desktop's answer is the shutdown dialog
    else if (env.desktopWnd)
        SetForegroundWindow(env.desktopWnd);
}

bool TogglePauseOrSuspend(const HotkeyEnv& env, HWND wnd) {
    if (!g_MainSettings.PauseProc) {
        PostMessageW(env.mainWnd, WM_COMMAND, CmdPause, 0);
        return true;
    }
    // A suspended process is resumed whatever is in front now.
    if (!GetSuspendedProcessId() && (!wnd || wnd == env.desktopWnd)) return false;
    // A null or desktop window gets this far only while a process is suspended.
    return ToggleSuspendWndProcess(wnd, nullptr) != 0;
}

// True means there is nothing to beep about, not that the action worked: the priority step's
// result, for one, is dropped.
bool Act(const HotkeyEnv& env, const HotkeyDef& def, HWND wnd) {
    switch (def.action) {
    case HkaStartSettings:
        return RunProgram(L"KSetDlg64.exe", nullptr) != 0;
    case HkaPause:
        return TogglePauseOrSuspend(env, wnd);
    case HkaClickThrough:
        OnClickThroughHotkey();
        return true;
    case HkaTopmost:
        return ToggleTopmost(wnd);
    case HkaBandBottom:
        RaiseOrSendToBottom(wnd);
        return true;
    case HkaPriorityUp:
    case HkaPriorityDown:
        StepPriority(env, wnd, def.action == HkaPriorityUp ? +1 : -1);
        return true;
    case HkaMinimize:
        return ToggleShow(wnd, WS_MINIMIZEBOX, WS_MINIMIZE, SW_SHOWMINNOACTIVE);
    case HkaMaximize:
        return ToggleShow(wnd, WS_MAXIMIZEBOX, WS_MAXIMIZE, SW_MAXIMIZE);
    case HkaClose:
        CloseWindow(env, wnd);
        return true;
    case HkaVolumeUp:
    case HkaVolumeDown:
        // Until VolumeReady is set the volume keys do nothing, silently.
        if (env.state & VolumeReady)
            VolumeStep(def.action == HkaVolumeUp ? g_MainSettings.VolStep : -g_MainSettings.VolStep,
                       g_MainSettings.VolumeScale);
        return true;
    case HkaVolumeMute:
        if (env.state & VolumeReady) VolumeMute(-1);
        return true;
    case HkaExec:
        // The row's arg picks the command line; a null one gives 0 and so the beep.
        return RunExecFile(g_MainSettings.ExecFile[def.arg], nullptr) != 0;
    case HkaCommand:
        PostMessageW(env.mainWnd, WM_COMMAND, def.arg, 0);
        return true;
    }
    return true;
}

} // namespace

int RegisterHotkeys(HWND wnd) {
    int all = 1;
    for (const HotkeyDef& def : kHotkeys) {
        const uint32_t value = g_MainSettings.Hotkey[def.id];
        // A key that is refused, for instance because another program holds the combination, does
        // not stop the loop: the rest are still registered and the result is 0. An unset key is no
        // failure.
        if (HotkeyIsSet(value) &&
            !RegisterHotKey(wnd, def.id, HotkeyModifiers(value), HotkeyVirtualKey(value)))
            all = 0;
    }
    return all;
}

void UnregisterHotkeys(HWND wnd) {
    // Every id: a reload may have cleared a value that is still registered.
    for (const HotkeyDef& def : kHotkeys)
        UnregisterHotKey(wnd, def.id);
}

void OnHotkey(const HotkeyEnv& env, WPARAM id) {
    // WPARAM is unsigned, so a negative id, as the system's own snapshot hotkeys have, becomes a
    // huge value and is dropped here too.
    if (id >= static_cast<WPARAM>(HotkeyCount)) return;
    const HotkeyDef& def = kHotkeys[id];
    if (!Act(env, def, GetForegroundWindow()) && def.refusal == RefuseWithBeep) MessageBeep(0);
}

int RunExecFile(const wchar_t* commandLine, const wchar_t* argument) {
    if (!commandLine) return 0;
    wchar_t env[kExpandCap];
    // Variables go first, so a percent sign in the inserted path is not read as one. Undefined
    // names stay as written, which leaves %exe% and %dir% for the second step.
    DWORD n = ExpandEnvironmentStringsW(commandLine, env, kExpandCap);
    // The call returns the size it needs, so a value above the capacity means the text did not
    // fit; the line is then used as configured.
    const wchar_t* text = (n && n <= kExpandCap) ? env : commandLine;
    wchar_t tokens[kExpandCap];
    if (HWND fore = GetForegroundWindow()) {
        int len = ExpandExeTokens(fore, text, tokens, kExpandCap);
        if (len < 0) return 0; // never start a cut path or one that would break the quotes
        // At 0 the path could not be had, and the line goes on with its tokens as written.
        if (len > 0) text = tokens;
    }
    return RunProgram(text, argument) ? 1 : 0;
}

DWORD ChangePriority(HWND wnd, int direction, int* level, uint32_t options) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    HANDLE process =
        pid ? OpenProcess(PROCESS_SET_INFORMATION | PROCESS_QUERY_INFORMATION, FALSE, pid)
            : nullptr;
    if (!process) return 0;
    const uint32_t current = GetPriorityClass(process);
    const uint32_t next = current ? NextPriorityClass(current, direction, options) : 0;
    bool done = next != 0;
    // The change counts only when the system reports the new class afterwards.
    if (done && next != current)
        done = SetPriorityClass(process, next) && GetPriorityClass(process) == next;
    CloseHandle(process);
    if (!done) return 0;
    *level = PriorityLevel(next);
    return pid;
}
