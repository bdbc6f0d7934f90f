// The hidden main dialog: set-up and shutdown in order, and the hub where every report,
// command and control code arrives. Shown on demand as the small about window.
#include "main/main_dialog_win.h"

#include "common/config.h"
#include "common/hook_watch.h"
#include "common/ini_file.h"
#include "common/system_dll.h"
#include "common/version.h"
#include "common/wndutil.h"
#include "main/hook_binding_win.h"
#include "main/diagnostics_win.h"
#include "main/hotkeys_win.h"
#include "main/main_state.h"
#include "main/rule_images_win.h"
#include "common/notify.h"
#include "main/remap_report_win.h"
#include "main/report_check_win.h"
#include "main/resource.h"
#include "main/settings_load_win.h"
#include "main/shell_api_win.h"
#include "main/tips_win.h"
#include "main/tray_win.h"
#include "main/volume_backend_win.h"
#include "main/wheel_actions_win.h"
#include "main/window_commands_win.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <initializer_list>

namespace {

struct MainWindow {
    HINSTANCE module;
    HWND wnd;
    unsigned long platformId;
    unsigned long osMajor;
    uint32_t state;
    UINT taskbarCreatedMsg;
    HICON icons[2];
    ShellWnds shell;
    HookDll dll;
    uint32_t mapFlags;
    RuleImage wheelRules;
    RuleImage windowRules;
    HookWatch watch;
};
MainWindow g_main = {};

bool KeyDown(int vk) {
    return GetKeyState(vk) < 0;
}

HWND FindDesktopWnd() {
    HWND wnd = FindWindowW(L"Progman", nullptr);
    if (!wnd && g_MainSettings.DesktopClassName[0])
        wnd = FindWindowW(g_MainSettings.DesktopClassName, nullptr);
    if (!wnd) wnd = ZOrderSearch(nullptr, ZBottom, WS_VISIBLE, false);
    return wnd;
}

void FindShellWindows() {
    ShellWnds& shell = g_main.shell;
    shell.desktop = FindDesktopWnd();
    shell.taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    shell.trayArea =
        shell.taskbar ? FindWindowExW(shell.taskbar, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
}

void TrimWorkingSet() {
    using SetSizeFn = BOOL(WINAPI*)(HANDLE, SIZE_T, SIZE_T);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC proc = kernel ? GetProcAddress(kernel, "SetProcessWorkingSetSize") : nullptr;
    if (!proc) return;
    SetSizeFn setSize;
    static_assert(sizeof setSize == sizeof proc);
    __builtin_memcpy(&setSize, &proc, sizeof proc);
    setSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

// Lets the hooks' reports through the privilege filter when they come from lower-integrity
// programs (Vista on).
void AllowHookMessages() {
    using FilterFn = BOOL(WINAPI*)(UINT, DWORD);
    HMODULE user = GetModuleHandleW(L"user32.dll");
    FARPROC proc = user ? GetProcAddress(user, "ChangeWindowMessageFilter") : nullptr;
    if (!proc) return;
    FilterFn filter;
    __builtin_memcpy(&filter, &proc, sizeof proc);
    for (UINT msg : {KHM_GETMSG, KHM_CALLWND, KHM_MOUSE})
        filter(msg, 1 /* MSGFLT_ADD */);
}

void ShowStringBox(UINT id) {
    wchar_t text[128];
    if (!LoadStringW(g_main.module, id, text, 128)) text[0] = 0;
    MessageBoxW(g_main.wnd, text, L"Kelo64", MB_OK);
}

bool HaveDll() {
    return g_main.dll.module != nullptr;
}

void PublishFlags() {
    if (g_main.dll.SetRuleImageKeys)
        g_main.dll.SetRuleImageKeys(g_main.wheelRules.key, g_main.windowRules.key);
    g_main.dll.SetHookFlag(g_MainSettings.MainFlag, g_MainSettings.WheelFlag,
                           g_MainSettings.WndFlag, g_main.mapFlags);
}

RuleImage& ImageOf(const RuleKind& kind) {
    return &kind == &kWheelRules ? g_main.wheelRules : g_main.windowRules;
}

void BuildRules(const RuleKind& kind, bool withTemplate) {
    MakeRuleImage(kind, withTemplate, &ImageOf(kind), &g_main.mapFlags);
}

// Control codes 4 and 5.
void RebuildRules(const RuleKind& kind) {
    const HANDLE old = RenewRuleImage(kind, &ImageOf(kind), &g_main.mapFlags);
    PublishFlags();
    // Closed once the hooks were told of the new one: a name that nothing keeps any more could
    // be made again by another process while a hook still looks it up.
    if (old) CloseHandle(old);
}

void ToggleRules(const RuleKind& kind) {
    ToggleRuleImage(kind, &g_main.mapFlags);
    PublishFlags();
}

struct HookInstaller {
    int (*HookDll::*set)(HWND, UINT, DWORD);
    int (*HookDll::*unhook)();
    UINT msg;
    uint32_t bit;
    uint32_t watchKind;
    int type;
};
const HookInstaller kMainHooks[] = {
    {&HookDll::SetHookGetMsg, &HookDll::UnHookGetMsg, KHM_GETMSG, GetMsgHookOn, HWK_GETMSG,
     WH_GETMESSAGE},
    {&HookDll::SetHookCallWnd, &HookDll::UnHookCallWnd, KHM_CALLWND, CallWndHookOn, HWK_CALLWND,
     WH_CALLWNDPROC},
    {&HookDll::SetHookMouse, &HookDll::UnHookMouse, KHM_MOUSE, MouseHookOn, HWK_MOUSE, WH_MOUSE},
};

void InstallMainHooks() {
    for (const HookInstaller& h : kMainHooks)
        if ((g_main.dll.*h.set)(g_main.wnd, h.msg, 0) > 0) g_main.state |= h.bit;
}

void RemoveMainHooks() {
    for (const HookInstaller& h : kMainHooks)
        if (g_main.state & h.bit) {
            (g_main.dll.*h.unhook)();
            g_main.state &= ~h.bit;
        }
}

void PublishHotkeyBlock() {
    g_main.dll.SetHookHotkey(reinterpret_cast<const uint32_t*>(&g_MainSettings.HHkBlock));
}

void StartSettings(const wchar_t* argument) {
    if (!RunProgram(L"KSetDlg64.exe", argument)) MessageBeep(0);
}

void OnTogglePause() {
    if (!HaveDll()) return;
    if (g_main.state & Paused) {
        InstallMainHooks();
        OpenVolumeControl();
        g_main.shell.desktop = FindDesktopWnd();
        g_main.state &= ~Paused;
    } else {
        RemoveMainHooks();
        g_main.state |= Paused;
    }
    TrayRefreshSoon();
}

void OnToggleDebugHook() {
    if (!HaveDll() || !g_main.dll.SetHookDebug) return;
    if (g_main.state & DebugHookOn) {
        g_main.dll.UnHookDebug();
        g_main.state &= ~DebugHookOn;
        return;
    }
    uint32_t mask = g_MainSettings.DebugFlag & HookBlockMask;
    if (!mask) return;
    DWORD thread = 0;
    if (g_MainSettings.DebugFlag & DebugHookForeOnly)
        thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (g_main.dll.SetHookDebug(g_main.wnd, mask, thread) > 0) g_main.state |= DebugHookOn;
}

void OnToggleButtonRemap() {
    if (!HaveDll() || !g_main.dll.SetHookLLMouse) return;
    if (g_main.state & LLMouseHookOn) {
        // A worker that did not stop in time still runs: the command may be given again.
        if (g_main.dll.UnHookLLMouse()) g_main.state &= ~LLMouseHookOn;
        return;
    }
    const LLBlock& block = g_MainSettings.LLBlock;
    uint32_t triggers = 0;
    for (uint32_t i = 0; i < block.SetNum && i < kBtnSetMax; ++i)
        triggers |= block.Entry[i].Trigger;
    if (!(triggers & TrigEnabled)) return;
    if (g_main.dll.SetHookLLMouse(g_main.wnd, KHM_LLMOUSE, &block, 0) > 0)
        g_main.state |= LLMouseHookOn;
    else
        MessageBeep(0);
}

// Gives a worker that misses its stop a few more chances (each waits up to 400 ms).
bool StopButtonRemapForExit() {
    for (int i = 0; i < kRemapStopTries; ++i)
        if (g_main.dll.UnHookLLMouse()) return true;
    return false;
}

// The hooks' reports, by where they come from; -1 for any other message.
int ReportSourceOf(UINT msg) {
    switch (msg) {
    case KHM_GETMSG:
        return RsGetMsg;
    case KHM_CALLWND:
        return RsCallWnd;
    case KHM_MOUSE:
        return RsMouse;
    case KHM_DESKTOPRUN:
        return RsDesktop;
    default:
        return -1;
    }
}

bool IsWheel(WPARAM reportWParam) {
    return LOWORD(reportWParam) == WM_MOUSEWHEEL || LOWORD(reportWParam) == WM_MOUSEHWHEEL;
}

// The watchdog. Every report of the hooks and every hotkey comes through the queue and past
// this thread's own message hook; what that shows about the hooks is checked here, so an idle
// program never wakes up for it. A lost hook is installed again at once, in place: the windows
// the hooks changed stay as they are, and the remapper keeps what it holds down.
void WatchHooks(UINT msg, WPARAM wParam) {
    if (!HaveDll() || !g_main.dll.GetHookBeat || !g_main.dll.RenewHook) return;
    HookWatchFacts f = {};
    for (const HookInstaller& h : kMainHooks)
        if (g_main.state & h.bit) f.installed |= h.watchKind;
    if (g_main.state & LLMouseHookOn) f.installed |= HWK_LLMOUSE;
    if (!f.installed) return;
    if (g_main.state & DebugHookOn)
        f.blocked = HookWatchBlockedKinds(g_MainSettings.DebugFlag & HookBlockMask);
    f.time = static_cast<uint32_t>(GetMessageTime());
    f.queued = !InSendMessage();
    f.getMsgBeat = g_main.dll.GetHookBeat(WH_GETMESSAGE);
    SendMessageW(g_main.wnd, WM_NULL, 0, 0); // past the call-window hook of this thread
    f.callWndBeat = g_main.dll.GetHookBeat(WH_CALLWNDPROC);
    f.wheelMissed = msg == KHM_MOUSE && IsWheel(wParam);
    f.wheelTurn = msg == KHM_GETMSG && IsWheel(wParam);
    f.llTurnsSeen = g_main.dll.GetHookBeat(WH_MOUSE_LL);
    const uint32_t lost = HookWatchCheck(&g_main.watch, &f);
    for (const HookInstaller& h : kMainHooks)
        if ((lost & h.watchKind) && g_main.dll.RenewHook(h.type) <= 0)
            g_main.state &= ~h.bit; // the system refused it: the kind is no longer held
    // A worker that could not put its hook back (it no longer runs) is replaced once it
    // stopped; what a running worker holds is never let go here.
    if ((lost & HWK_LLMOUSE) && g_main.dll.RenewHook(WH_MOUSE_LL) <= 0 &&
        g_main.dll.UnHookLLMouse()) {
        g_main.state &= ~LLMouseHookOn;
        if (g_main.dll.SetHookLLMouse(g_main.wnd, KHM_LLMOUSE, &g_MainSettings.LLBlock, 0) > 0)
            g_main.state |= LLMouseHookOn;
    }
}

void SetAboutText() {
    wchar_t text[2 + 126 + 1] = L"\r\n";
    GetVersionText(nullptr, text + 2, 126, L" version ", L"\r\n\r\n", nullptr);
    SetDlgItemTextW(g_main.wnd, IDC_ABOUT_TEXT, text);
}

void OnToggleAbout() {
    if (g_main.state & AboutShown) {
        ShowWindow(g_main.wnd, SW_HIDE);
        g_main.state &= ~AboutShown;
        return;
    }
    SetAboutText();
    APPBARDATA abd = {};
    abd.cbSize = sizeof abd;
    ShellAppBarMessage(ABM_GETTASKBARPOS, &abd);
    int position = abd.uEdge == ABE_LEFT ? 7 : abd.uEdge == ABE_TOP ? 5 : 8;
    PlaceWindow(g_main.wnd, position);
    ShowWindow(g_main.wnd, SW_SHOW);
    ShowWindow(g_main.wnd, SW_RESTORE);
    g_main.state |= AboutShown;
}

void OnCommand(unsigned id) {
    bool shift = KeyDown(VK_SHIFT);
    bool ctrl = KeyDown(VK_CONTROL);
    switch (id) {
    case CmdOk:
    case CmdCancel:
        if (ctrl)
            PostMessageW(g_main.wnd, WM_COMMAND, CmdExit, 0);
        else if (g_main.state & AboutShown)
            OnToggleAbout();
        break;
    case CmdExitButton:
    case CmdExit:
        DestroyWindow(g_main.wnd);
        break;
    case CmdSettingsButton:
    case CmdSettings:
        StartSettings(shift ? L"1" : ctrl ? L"2" : nullptr);
        break;
    case CmdRuleSettings:
        StartSettings(shift ? L"4" : ctrl ? L"5" : L"3");
        break;
    case CmdButtonSettings:
        StartSettings(L"6");
        break;
    case CmdAbout:
        OnToggleAbout();
        break;
    case CmdPause:
        OnTogglePause();
        break;
    case CmdDebugHook:
        OnToggleDebugHook();
        break;
    case CmdButtonRemap:
        OnToggleButtonRemap();
        break;
    case CmdWheelRules:
        if (HaveDll()) ToggleRules(kWheelRules);
        break;
    case CmdWindowRules:
        if (HaveDll()) ToggleRules(kWindowRules);
        break;
    default:
        break;
    }
}

HotkeyEnv Env() {
    return {g_main.wnd, g_main.shell.desktop, g_main.state, g_main.osMajor};
}

void OnSettingsOpen() {
    if (!(g_main.state & HotkeysOff)) {
        UnregisterHotkeys(g_main.wnd);
        g_main.state |= HotkeysOff;
    }
    if (HaveDll()) {
        g_MainSettings.HHkBlock.HHkFlags |= HHkSettingsOpen;
        PublishHotkeyBlock();
    }
}

void OnSettingsClosed() {
    if (g_main.state & HotkeysOff) {
        g_main.state &= ~HotkeysOff;
        if (RegisterHotkeys(g_main.wnd)) {
            g_main.state &= ~HotkeyFailed;
        } else {
            g_main.state |= HotkeyFailed;
            TrayShowHotkeyWarning();
        }
    }
    if (HaveDll()) {
        g_MainSettings.HHkBlock.HHkFlags &= ~HHkSettingsOpen;
        PublishHotkeyBlock();
    }
    SetTimer(g_main.wnd, kTimerTrim, kTrimAfterSettingsMs, nullptr);
}

void OnSettingsSaved() {
    LoadSettingsFile(g_main.wnd);
    TrayOnSettingsReloaded();
    if (HaveDll()) {
        PublishFlags();
        if (g_main.dll.SetHookDebug && (g_main.state & DebugHookOn)) {
            uint32_t mask = g_MainSettings.DebugFlag & HookBlockMask;
            if (mask)
                g_main.dll.SetHookDebug(g_main.wnd, mask, 0);
            else
                PostMessageW(g_main.wnd, WM_COMMAND, CmdDebugHook, 0);
        }
        if (g_main.dll.SetHookLLMouse && (g_main.state & LLMouseHookOn))
            g_main.dll.SetHookLLMouse(g_main.wnd, KHM_LLMOUSE, &g_MainSettings.LLBlock, 0);
    }
    if (g_main.state & AboutShown) SetAboutText();
    OnSettingsClosed();
}

void OnNotify(WPARAM code) {
    switch (code) {
    case KNM_SETTINGSOPEN:
        OnSettingsOpen();
        break;
    case KNM_SETTINGSSAVED:
        OnSettingsSaved();
        break;
    case KNM_SETTINGSCLOSED:
        OnSettingsClosed();
        break;
    case KNM_WHEELRULESCHANGED:
        if (HaveDll()) RebuildRules(kWheelRules);
        break;
    case KNM_WINDOWRULESCHANGED:
        if (HaveDll()) RebuildRules(kWindowRules);
        break;
    case KNM_RESETICON:
        if (HaveDll()) TrayReset();
        break;
    default:
        if (g_main.state & AboutShown)
            RaiseInBand(g_main.wnd);
        else
            PostMessageW(g_main.wnd, WM_COMMAND, CmdSettings, 0);
        break;
    }
}

void OnCallWndReport(WPARAM wParam, LPARAM lParam) {
    HWND wnd = reinterpret_cast<HWND>(lParam);
    switch (LOWORD(wParam)) {
    case WM_CANCELMODE:
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScrollReport(wParam, lParam);
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_SIZING:
        if (MovingWnd()) ShowSizeTip(g_main.module, g_main.wnd, LOWORD(wParam), lParam);
        break;
    case WM_ENTERSIZEMOVE:
        SetMovingWnd(wnd);
        break;
    case WM_CAPTURECHANGED:
    case WM_EXITSIZEMOVE:
        SetMovingWnd(nullptr);
        DestroySizeTip();
        break;
    case WM_NCACTIVATE:
        EndClickThroughOnActivate(wnd);
        break;
    default:
        break;
    }
}

void OnGetMsgReport(WPARAM wParam, LPARAM lParam, bool acts) {
    if ((g_MainSettings.DebugFlag & ReportGetMsg) && (g_main.state & AboutShown))
        ReportLine(g_main.wnd, lParam, wParam);
    if (!acts) return;
    // Middle buttons: the hit-test code or the key state in the low byte of the high word.
    // Only the reports that act on the place under the cursor ask for it.
    unsigned detail = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case WM_RBUTTONDOWN:
        ShowScrollTip(g_main.module);
        break;
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
        OnNcMiddleDown(PlaceOfReport());
        break;
    case WM_NCMBUTTONUP:
        OnNcMiddleUp(static_cast<int>(detail & 0xFF), PlaceOfReport());
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        OnMiddleDown(detail & 0xFF, PlaceOfReport());
        break;
    case WM_MOUSEWHEEL:
        // Byte 2: the delta as a signed byte, byte 3: the key state.
        OnWheelReport(detail >> 8, static_cast<signed char>(detail & 0xFF));
        break;
    case KHR_VOLUMEKEY:
        if (lParam & 0x10000) OnVolumeKeyReport(static_cast<uint32_t>(lParam));
        break;
    default:
        break;
    }
}

TrayMenuFacts MenuFacts() {
    return {g_main.state,
            g_main.mapFlags,
            HaveDll(),
            g_main.dll.SetHookDebug != nullptr,
            g_MainSettings.DebugFlag & HookBlockMask,
            g_main.dll.SetHookLLMouse != nullptr};
}

// The hooks and what they read come first: the wheel works from the moment the DLL is loaded,
// and reports are handled only once this returns, when everything below is in place. Before
// them only what the window's end relies on (the state words of the tray and the wheel
// actions).
BOOL OnInitDialog(HWND wnd) {
    g_main.module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(wnd, GWLP_HINSTANCE));
    g_main.wnd = wnd;
    GetWinVersion(&g_main.platformId, &g_main.osMajor);
    for (int i = 0; i < 2; ++i)
        g_main.icons[i] = static_cast<HICON>(
            LoadImageW(g_main.module, MAKEINTRESOURCEW(IDI_MAIN + i), IMAGE_ICON, 16, 16, 0));
    SetClassLongPtrW(wnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(g_main.icons[0]));
    TrayAttach(g_main.module, wnd, &g_main.state, g_main.icons[0], g_main.icons[1]);
    g_main.state |= LoadLayeredApi() & LayeredApiMask;
    WheelActionsAttach(&g_main.state, &g_main.shell, FindDesktopWnd);
    if (g_main.osMajor > 5) AllowHookMessages();

    unsigned long ownLow = 0;
    uint32_t ownVersion = GetFileVersionNumber(nullptr, &ownLow);
    uint32_t dllVersion = 0;
    if (LoadHookDll(g_main.platformId, g_main.osMajor, &g_main.dll, &dllVersion)) {
        if (dllVersion != ownVersion) {
            ShowStringBox(IDS_DLLVERSION);
            DestroyWindow(wnd);
            return TRUE;
        }
    } else {
        ShowStringBox(IDS_DLLLOAD);
    }

    if (LoadSettingsFile(wnd)) PostMessageW(wnd, WM_COMMAND, CmdSettings, 0);
    if (HaveDll()) {
        BuildRules(kWheelRules, true);
        BuildRules(kWindowRules, true);
        PublishFlags();
        PublishHotkeyBlock();
        InstallMainHooks();
        if (g_MainSettings.DebugFlag & DebugHookAtStart)
            PostMessageW(wnd, WM_COMMAND, CmdDebugHook, 0);
        if (g_MainSettings.LLBlock.BtnFlag & BtnRemapAtStart)
            PostMessageW(wnd, WM_COMMAND, CmdButtonRemap, 0);
    }

    // Then what the wheel does not wait for: the shell's windows, a click-through left by an
    // earlier run, the tray, the volume control and the hotkeys.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitControlClasses(&icc);
    g_main.taskbarCreatedMsg = RegisterWindowMessageW(L"TaskbarCreated");
    FindShellWindows();
    WheelActionsUndoLeftovers();
    LoadIconBitmaps(g_main.module, (g_MainSettings.MainFlag & IconBitmaps) != 0);
    OpenVolumeControl();
    if (!RegisterHotkeys(wnd)) g_main.state |= HotkeyFailed;
    if (!(g_MainSettings.MainFlag & NoTrayIcon))
        SetTimer(wnd, kTimerIcon, g_MainSettings.IconDelay, nullptr);
    SetTimer(wnd, kTimerTrim, kTrimAfterStartMs, nullptr);
    return TRUE;
}

void OnDestroy() {
    UnregisterHotkeys(g_main.wnd);
    TrayShutdown();
    EndWindowEffects();
    FreeMainSettings(&g_MainSettings);
    DestroySizeTip();
    RestoreMouseSpeed();
    ToggleSuspendWndProcess(nullptr, nullptr);
    if (HaveDll()) {
        RemoveMainHooks();
        if (g_main.dll.UnHookDebug && (g_main.state & DebugHookOn)) g_main.dll.UnHookDebug();
        bool workerEnded = true;
        if (g_main.dll.UnHookLLMouse && (g_main.state & LLMouseHookOn))
            workerEnded = StopButtonRemapForExit();
        g_main.state &= ~(DebugHookOn | LLMouseHookOn);
        // The remapping worker runs inside the DLL: while it may still run, the DLL stays
        // mapped until the process ends.
        if (workerEnded) FreeLibrary(g_main.dll.module);
        g_main.dll = {};
    }
    for (RuleImage* image : {&g_main.wheelRules, &g_main.windowRules})
        if (image->mapping) {
            CloseHandle(image->mapping);
            image->mapping = nullptr;
        }
    FreeLayeredApi();
    VolumeClose();
    PostQuitMessage(0);
}

} // namespace

UINT g_notifyMsgId;
UINT g_pingMsgId;

INT_PTR CALLBACK MainDialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A report that does not agree with what this program sees itself does nothing but show
    // its line in the about window; the watchdog does not count it either.
    // The watchdog asks only for real input: a lost low-level hook records none.
    bool acts = true;
    bool watch = true;
    if (const int source = ReportSourceOf(msg); source >= 0) {
        const auto s = static_cast<ReportSource>(source);
        const wchar_t* desktop = g_MainSettings.DesktopClassName;
        acts = ReportActs(g_main.dll, s, wParam, lParam, desktop, true);
        watch = acts || ReportActs(g_main.dll, s, wParam, lParam, desktop, false);
    } else if (msg == KHM_LLMOUSE) {
        // The remapper runs in this process and notes each report it posts: any other is a
        // look-alike of another program.
        acts = watch = g_main.dll.TakeLLMouseReport &&
                       g_main.dll.TakeLLMouseReport(wParam, static_cast<uint64_t>(lParam)) > 0;
    }
    if (watch && (msg == WM_HOTKEY || (msg >= KHM_GETMSG && msg <= KHM_LLMOUSE)))
        WatchHooks(msg, wParam);
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(wnd);
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_HOTKEY:
        OnHotkey(Env(), wParam);
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimerTrim) {
            KillTimer(wnd, kTimerTrim);
            TrimWorkingSet();
        } else if (wParam >= kTimerIcon && wParam <= kTimerIconLast) {
            OnIconTimer(static_cast<UINT>(wParam));
        } else if (wParam == kTimerSettingsUnread) {
            OnSettingsUnreadTimer(wnd);
        }
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case KHM_GETMSG:
        OnGetMsgReport(wParam, lParam, acts);
        return TRUE;
    case KHM_CALLWND:
        if (acts) OnCallWndReport(wParam, lParam);
        return TRUE;
    case KHM_MOUSE:
        if ((g_MainSettings.DebugFlag & ReportMouse) && (g_main.state & AboutShown))
            ReportLine(wnd, lParam, wParam);
        if (acts && (LOWORD(wParam) == WM_MOUSEMOVE || LOWORD(wParam) == WM_NCMOUSEMOVE))
            OnMouseReport();
        return TRUE;
    case KHM_DESKTOPRUN:
        // A double click on an empty spot of the desktop runs the user's command line.
        if (acts && (g_MainSettings.MainFlag & ClickRunFileSet) && g_MainSettings.ClickRunFile)
            RunProgram(g_MainSettings.ClickRunFile, nullptr);
        return TRUE;
    case KHM_LLMOUSE:
        OnLLMouseReport(wnd, g_main.state, wParam, lParam, acts);
        return TRUE;
    case KMM_TRAYNOTIFY:
        if (wParam == 1) OnTrayNotify(static_cast<UINT>(lParam), MenuFacts());
        return TRUE;
    case KMM_VOLUMENOTIFY:
        // The high word is set when the default device changed, which is not shown.
        if ((g_main.state & IconShown) && HIWORD(wParam) == 0 && !OnVolumeNotify(wParam, lParam))
            SetTimer(wnd, kTimerIcon, kIconSoonMs, nullptr);
        return TRUE;
    case MM_MIXM_CONTROL_CHANGE:
        if ((g_main.state & IconShown) &&
            !OnMixerChange(reinterpret_cast<HMIXER>(wParam), static_cast<DWORD>(lParam)))
            SetTimer(wnd, kTimerIcon, kIconSoonMs, nullptr);
        return TRUE;
    default:
        break;
    }
    if (msg == g_notifyMsgId && msg != 0) {
        OnNotify(wParam);
        return TRUE;
    }
    if (msg == g_pingMsgId && msg != 0) {
        SetWindowLongPtrW(wnd, DWLP_MSGRESULT, kInstancePingAnswer);
        return TRUE;
    }
    if (msg == g_main.taskbarCreatedMsg && msg != 0) {
        FindShellWindows();
        TrayOnTaskbarCreated();
        return TRUE;
    }
    return FALSE;
}
