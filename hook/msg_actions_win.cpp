// Window, key and shell actions of the message hook. Everything here runs in the thread that
// owns the message's window; the only waits are bounded sends.
#include "hook/msg_actions_win.h"

#include "common/config.h"
#include "common/strutil.h"
#include "common/wndutil.h"
#include "hook/hook_shared_win.h"
#include "hook/msg_actions.h"
#include "hook/roll_win.h"
#include "hook/rule_lookup_win.h"
#include "volume/sndctl64.h"

namespace {

// Milliseconds RenameSelect gives the edit control to answer EM_GETSEL before it gives up and
// returns 0.
constexpr UINT kSendTimeoutMs = 20;
// Goes into the low word of the report's wParam, where the other reports carry their message
// number; the virtual key is in the high word.
constexpr UINT kVolumeKeyReport = 0x8020;
constexpr UINT kStartMenuRequest = WM_USER + 0x104;

// Set when a right click on a caption rolled the window: its release is swallowed too.
bool g_rollSwallow;

// The volume DLL inside this process: bound on the first volume key, kept for its life.
enum VolumeState : int { VOL_UNTRIED, VOL_UNAVAILABLE, VOL_BOUND };
// Starts zeroed, so VOL_UNTRIED without a session. Test state before using the function pointers:
// a load that failed halfway can leave some of them set.
struct VolumeBinding {
    VolumeState state;
    decltype(&VolCoInitialize) coInitialize;
    decltype(&SimpleVolOpen) open;
    decltype(&SimpleVolClose) close;
    decltype(&SimpleVolStepVol) step;
    decltype(&SimpleVolSetMute) setMute;
    // Null until an open succeeds. While it is set, HookVolumeKey uses it without opening again.
    VolSession* session;
};
VolumeBinding g_vol;

// The sign bit means down. GetKeyState follows the messages this thread has taken from its queue,
// so the answer fits the message being handled rather than the keyboard at this instant.
bool KeyDown(int vk) {
    return GetKeyState(vk) < 0;
}
DWORD StyleOf(HWND wnd) {
    return static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
}

// Posted, so the hooked program does not wait for the owner; without an owner the report is
// dropped.
void Report(WPARAM wParam, LPARAM lParam) {
    const HookOwner& report = Block().getMsg;
    if (report.owner) PostMessageW(report.owner, report.msg, wParam, lParam);
}

// The scan code lands in bits 16 to 23, and extra supplies the repeat count and flag bits.
// Backspace has scan code 0x0E, so extra 1 gives 0x000E0001.
LPARAM KeyLParam(UINT vk, LPARAM extra) {
    return static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16 | extra;
}

void PressAndRelease(BYTE vk) {
    const BYTE scan = static_cast<BYTE>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    // The arrow keys share their scan codes with the numeric keypad; the extended flag tells them
    // apart.
    const DWORD ext = (vk >= VK_LEFT && vk <= VK_DOWN) ? KEYEVENTF_EXTENDEDKEY : 0;
    keybd_event(vk, scan, ext, 0);
    keybd_event(vk, scan, ext | KEYEVENTF_KEYUP, 0);
}

// Used directly for exports that must exist but are not kept; Bind adds the typed pointer.
bool FindProc(HMODULE dll, const char* name, FARPROC* out) {
    *out = GetProcAddress(dll, name);
    return *out != nullptr;
}

template <class F> bool Bind(HMODULE dll, const char* name, F* out) {
    FARPROC p;
    if (!FindProc(dll, name, &p)) return false;
    *out = reinterpret_cast<F>(reinterpret_cast<void*>(p));
    return true;
}

// sndctl64.dll from the hook DLL's own folder.
bool LoadVolumeDll() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(g_local.module, path, MAX_PATH);
    // A path that does not fit is cut off and reported as MAX_PATH, so that value counts as
    // failure too.
    if (!n || n >= MAX_PATH) return false;
    const int pos = GetFileNamePosW(path);
    static const wchar_t kName[] = L"sndctl64.dll";
    // The array size includes the final null: 12 characters and 1 make 13, so the file name may
    // start at 247 at the latest.
    if (pos + static_cast<int>(sizeof kName / sizeof kName[0]) > MAX_PATH) return false;
    CopyStringN(path + pos, kName, MAX_PATH - pos);
    HMODULE dll = LoadLibraryW(path);
    if (!dll) return false;
    FARPROC uninit, getMute;
    VolumeBinding& v = g_vol;
    // All seven exports are required, even the two that are only looked up. If one is missing the
    // DLL is released and the caller marks the binding unavailable.
    if (Bind(dll, "VolCoInitialize", &v.coInitialize) &&
        FindProc(dll, "VolCoUninitialize", &uninit) && Bind(dll, "SimpleVolOpen", &v.open) &&
        Bind(dll, "SimpleVolClose", &v.close) && Bind(dll, "SimpleVolStepVol", &v.step) &&
        FindProc(dll, "SimpleVolGetMute", &getMute) && Bind(dll, "SimpleVolSetMute", &v.setMute))
        return true;
    FreeLibrary(dll);
    return false;
}

// Loading is tried once per process, and VOL_UNAVAILABLE is final. A failed open leaves VOL_BOUND
// in place, so the next volume key tries to open again.
bool OpenSessionVolume(HWND wnd) {
    VolumeBinding& v = g_vol;
    if (v.state == VOL_UNAVAILABLE) return false;
    if (v.state == VOL_UNTRIED) {
        if (g_local.osMajor < 6 || !LoadVolumeDll()) {
            v.state = VOL_UNAVAILABLE;
            return false;
        }
        v.state = VOL_BOUND;
        // Runs once, in the thread that got the first volume key, and before the first open.
        v.coInitialize(nullptr);
    }
    if (v.session) v.close(v.session);
    v.session = v.open(wnd, 0, 0);
    return v.session != nullptr;
}

// ---- per message ---------------------------------------------------------------------------

void OnNcLButtonDown(MSG* m) {
    // The hit code is replaced in the message itself, so the window acts on the new one. With
    // FrameDrag and the right button held, a press on the left edge moves the window instead of
    // sizing it.
    const uint32_t hit = static_cast<uint32_t>(m->wParam);
    const uint32_t frameDrag = Block().mainFlag & FrameDrag;
    const uint32_t h = NcLButtonHit(hit, IsRolledWnd(m->hwnd), StyleOf(m->hwnd), frameDrag != 0,
                                    frameDrag && KeyDown(VK_RBUTTON));
    m->wParam = h;
}

void OnNcRButtonDown(MSG* m) {
    // Cleared on every press, so a release that never arrived for an earlier click cannot cost
    // this click its own.
    g_rollSwallow = false;
    if (!RollClickApplies(static_cast<uint32_t>(m->wParam), Block().mainFlag, KeyDown(VK_SHIFT),
                          KeyDown(VK_CONTROL), StyleOf(m->hwnd)))
        return;
    // The halves are signed: on a monitor left of the primary one, 0xFF9C is x = -100, not 65436.
    const POINT pt = {static_cast<short>(LOWORD(m->lParam)), static_cast<short>(HIWORD(m->lParam))};
    // Press and release are swallowed as a pair, and only if the roll took place; otherwise both
    // go on to the window.
    if (ToggleRoll(m->hwnd, pt)) {
        m->message = WM_NULL;
        g_rollSwallow = true;
    }
}

bool WndRuleForbidsWheelClick(HWND wnd) {
    // The value counts only when bit 0 of the lookup's result is set.
    uint32_t value = 0;
    return (LookupWndRule(wnd, Block().mapFlags, g_local.exePath, g_local.exeNamePos, &value,
                          nullptr) &
            1) &&
           (value & NoWheelClickWnd);
}

void OnNcMButton(const MSG* m) {
    const uint32_t hit = static_cast<uint32_t>(m->wParam);
    if (!NcMButtonHitApplies(hit) || (Block().mainFlag & NoWheelClick) ||
        WndRuleForbidsWheelClick(m->hwnd))
        return;
    // A click that toggles is handled here and not reported. On a caption without modifiers the
    // press is reported and the release toggles.
    if (NcMButtonToggles(m->message, hit, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL))) {
        ToggleWheelTransparency(m->hwnd);
        return;
    }
    Report(MAKEWPARAM(m->message, MAKEWORD(hit, 0)), m->lParam);
}

void OnKeyDown(MSG* m) {
    const UINT r = HookVolumeKey(m->hwnd, static_cast<UINT>(m->wParam), m->lParam);
    // A volume key has its kind in the top byte, so its result is at least 0x1000000. It is
    // swallowed even when no volume call was made, but reported only with bit 0x10000, as in
    // 0x0201xxxx for a step down.
    if (r > 0xFFFFFF) {
        if (r & 0x10000) Report(MAKEWPARAM(kVolumeKeyReport, m->wParam), static_cast<LPARAM>(r));
        m->message = WM_NULL;
        return;
    }
    if (m->wParam == VK_F2 && (Block().mainFlag & F2Rename)) RenameSelect(nullptr, m->hwnd, 0);
}

void OnMButtonDown(const MSG* m) {
    const WPARAM report = MAKEWPARAM(m->message, MButtonReportKeys(m->wParam));
    const LPARAM at = MAKELPARAM(m->pt.x, m->pt.y);
    const bool activated = g_local.clickActivatedWnd != nullptr;
    // Cleared before the decision, so an activation counts for one middle click only.
    g_local.clickActivatedWnd = nullptr;
    if (MButtonDownDecide(activated, GetFocus() != nullptr, Block().mainFlag,
                          static_cast<uint32_t>(m->wParam)) == MBD_TRY_UP_FOLDER &&
        GoUpFolder(m->hwnd) > 0)
        return;
    Report(report, at);
}

void OnRButtonDown(const MSG* m) {
    const uint32_t mainFlag = Block().mainFlag;
    if ((mainFlag & ScrollTip) && g_local.trackedScrollBar)
        Report(MAKEWPARAM(WM_RBUTTONDOWN, m->wParam),
               reinterpret_cast<LPARAM>(g_local.trackedScrollBar));
    // Escape ends the system's move or size loop and puts the window back where it was.
    if (g_local.moveSizeWnd && (mainFlag & FrameDrag)) PressAndRelease(VK_ESCAPE);
}

void OnStartMenu(MSG* m) {
    if (!(Block().mainFlag & NoWinKeyStart) || !IsWndClassName(m->hwnd, L"Shell_TrayWnd")) return;
    HWND fore = GetForegroundWindow();
    // The request passes when the taskbar's own thread has the foreground or Ctrl is held;
    // otherwise the Start menu stays closed.
    if (GetWindowThreadProcessId(fore, nullptr) != GetWindowThreadProcessId(m->hwnd, nullptr) &&
        !KeyDown(VK_CONTROL))
        m->message = WM_NULL;
}

} // namespace

// Changes are made in the message itself, before the window gets it: WM_NULL swallows it, while a
// new hit code or message number redirects it.
void RunMsgActions(MSG* m) {
    const uint32_t mainFlag = Block().mainFlag;
    switch (MsgActionFor(m->message)) {
    case MA_NONE:
        break;
    case MA_CLOSE:
        UnrollWindow(m->hwnd);
        UnrollWindowTree(m->hwnd);
        break;
    case MA_NCLBUTTONDOWN:
        OnNcLButtonDown(m);
        break;
    case MA_NCLBUTTONDBL:
        if (m->wParam == HTCAPTION && IsRolledWnd(m->hwnd)) {
            MessageBeep(0);
            // The double click still arrives, but HTNOWHERE keeps the default handling from
            // maximizing a rolled window.
            m->wParam = HTNOWHERE;
        }
        break;
    case MA_NCRBUTTONDOWN:
        OnNcRButtonDown(m);
        break;
    case MA_RBUTTONUP:
        if (g_rollSwallow) {
            g_rollSwallow = false;
            m->message = WM_NULL;
        }
        break;
    case MA_NCMBUTTON:
        OnNcMButton(m);
        break;
    case MA_KEYDOWN:
        OnKeyDown(m);
        break;
    case MA_CHAR:
        // Ctrl+A arrives as character 1. An empty edit control makes SelectAllEdit return 0, so
        // the character goes on to it.
        if (m->wParam == 1 && (mainFlag & EditSelectAll) && SelectAllEdit(m->hwnd))
            m->message = WM_NULL;
        break;
    case MA_SYSCOMMAND:
        if (SysCommandBlocked(m->wParam, IsRolledWnd(m->hwnd),
                              (StyleOf(m->hwnd) & WS_MAXIMIZE) != 0)) {
            MessageBeep(0);
            m->message = WM_NULL;
        }
        break;
    case MA_LBUTTONDOWN:
        if (const uint32_t hit =
                ClientDragHit(mainFlag, static_cast<uint32_t>(m->wParam), KeyDown(VK_RCONTROL))) {
            m->message = WM_NCLBUTTONDOWN;
            m->wParam = hit;
            // A non-client message carries screen coordinates, while the client message held
            // client ones, so lParam must be replaced along with the message.
            m->lParam = static_cast<LPARAM>(GetMessagePos());
        }
        break;
    case MA_RBUTTONDOWN:
        OnRButtonDown(m);
        break;
    case MA_MBUTTONDOWN:
        OnMButtonDown(m);
        break;
    case MA_MBUTTONREPORT:
        Report(MAKEWPARAM(m->message, MButtonReportKeys(m->wParam)), MAKELPARAM(m->pt.x, m->pt.y));
        break;
    case MA_STARTMENU:
        OnStartMenu(m);
        break;
    }
}

int RenameSelect(HWND parent, HWND edit, int mode) {
    if (!IsWndClassName(edit, L"Edit")) return 0;
    if (!parent) parent = GetParent(edit);
    if (!IsWndClassName(parent, L"SysListView32")) return 0;
    DWORD start = 0, end = 0;
    // The selection is read through the two pointers because the packed return value holds only 16
    // bits for each end.
    if (!SendMessageTimeoutW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                             reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             nullptr))
        return 0;
    const int len = GetWindowTextLengthW(edit);
    if (len <= 0) return 0;
    HANDLE heap = GetProcessHeap();
    wchar_t* text =
        static_cast<wchar_t*>(HeapAlloc(heap, 0, (static_cast<SIZE_T>(len) + 1) * sizeof(wchar_t)));
    if (!text) return 0;
    const int n = GetWindowTextW(edit, text, len + 1);
    const RenameSel s =
        RenameSelection(text, n, static_cast<int32_t>(start), static_cast<int32_t>(end), mode);
    HeapFree(heap, 0, text);
    // In "report.2024.txt" the last dot is at 11, so F2 goes from 0-11 to 12-15 to 0-15 and round
    // again.
    PostMessageW(edit, EM_SETSEL, static_cast<WPARAM>(s.start), static_cast<LPARAM>(s.end));
    return s.dot;
}

int SelectAllEdit(HWND wnd) {
    const DWORD style = StyleOf(wnd);
    // The child and visible bits must be set and the disabled bit clear, all in one comparison.
    if ((style & (WS_CHILD | WS_VISIBLE | WS_DISABLED)) != (WS_CHILD | WS_VISIBLE) ||
        !IsWndClassName(wnd, L"Edit"))
        return 0;
    const bool unicode = IsWindowUnicode(wnd) != FALSE;
    const int len = unicode ? GetWindowTextLengthW(wnd) : GetWindowTextLengthA(wnd);
    if (len > 0) {
        if (unicode)
            PostMessageW(wnd, EM_SETSEL, 0, len);
        else
            PostMessageA(wnd, EM_SETSEL, 0, len);
    }
    return len;
}

int UpOneFolder(HWND list, HWND top, bool alt) {
    const bool explorer =
        IsWndClassName(top, L"CabinetWClass") || IsWndClassName(top, L"ExploreWClass");
    switch (UpFolderKeysFor(g_local.osMajor, explorer, alt)) {
    case UFK_INPUT_ALT_UP:
        SendKeyWithModifiers(MOD_ALT, VK_UP);
        return 2;
    case UFK_INPUT_LEFT:
        SendKeyWithModifiers(0, VK_LEFT);
        return 2;
    case UFK_POST_ALT_LEFT:
        // The flags mean repeat count 1, an extended key (bit 24) and Alt down (bit 29), so the
        // list sees Alt+Left though no key is pressed.
        PostMessageW(list, WM_SYSKEYDOWN, VK_LEFT, KeyLParam(VK_LEFT, 0x21000001));
        return 1;
    case UFK_POST_BACK:
        break;
    }
    PostMessageW(list, WM_KEYDOWN, VK_BACK, KeyLParam(VK_BACK, 1));
    return 1;
}

int GoUpFolder(HWND wnd) {
    if (IsWndClassName(wnd, L"SysTreeView32")) {
        PostMessageW(wnd, WM_KEYDOWN, VK_BACK, KeyLParam(VK_BACK, 1));
        return 2;
    }
    if (!IsWndClassName(wnd, L"SysListView32") && !IsWndClassName(wnd, L"DirectUIHWND")) return 0;
    HWND view = GetParent(wnd);
    // The list may sit several levels below the view. The climb stops after 64 parents, so the
    // class is checked again after the loop.
    for (int depth = 0; view && !IsWndClassName(view, L"SHELLDLL_DefView") && depth < 64; ++depth)
        view = GetParent(view);
    if (!view || !IsWndClassName(view, L"SHELLDLL_DefView")) return 0;
    HWND top = GetTopLevelWnd(wnd);
    if (IsWndClassName(top, L"Progman")) return -1;
    return UpOneFolder(wnd, top, KeyDown(VK_MENU));
}

void SendKeyWithModifiers(UINT mods, BYTE vk) {
    struct Mod {
        UINT bit;
        BYTE vk;
        BYTE scanOf;
    };
    static const Mod kMods[] = {{MOD_ALT, VK_MENU, VK_LMENU},
                                {MOD_CONTROL, VK_CONTROL, VK_LCONTROL},
                                {MOD_SHIFT, VK_SHIFT, VK_LSHIFT},
                                {MOD_WIN, VK_LWIN, VK_LWIN}};
    UINT pressed = 0;
    for (const Mod& m : kMods) {
        // The state is read from the keyboard itself, not this thread's queue. A modifier the user
        // already holds is neither pressed nor released here, so it stays down afterwards.
        if ((mods & m.bit) && GetAsyncKeyState(m.vk) >= 0) {
            keybd_event(m.vk, static_cast<BYTE>(MapVirtualKeyW(m.scanOf, MAPVK_VK_TO_VSC)), 0, 0);
            pressed |= m.bit;
        }
    }
    PressAndRelease(vk);
    // Indices into kMods: Shift, Ctrl, Alt, then Win.
    static const int kReleaseOrder[] = {2, 1, 0, 3};
    for (int i : kReleaseOrder) {
        const Mod& m = kMods[i];
        if (pressed & m.bit)
            keybd_event(m.vk, static_cast<BYTE>(MapVirtualKeyW(m.scanOf, MAPVK_VK_TO_VSC)),
                        KEYEVENTF_KEYUP, 0);
    }
}

UINT HookVolumeKey(HWND wnd, UINT vk, LPARAM lParam) {
    uint32_t hhk[5];
    const HookBlock& b = Block();
    for (int i = 0; i < 5; ++i)
        hhk[i] = b.hhk[i];
    // Every key of every program comes here: the key state is read only when the keys are on.
    if (!VolumeKeysOn(hhk)) return 0;
    uint32_t mods = 0;
    if (KeyDown(VK_LWIN) || KeyDown(VK_RWIN)) mods |= ModWin;
    if (KeyDown(VK_CONTROL)) mods |= ModControl;
    if (KeyDown(VK_SHIFT)) mods |= ModShift;
    // Bit 29 of a key message's lParam is set while Alt is down.
    if (lParam & (1 << 29)) mods |= ModAlt;
    const VolumeKeyKind kind = VolumeKeyMatch(hhk, vk, mods);
    if (kind == VK_KIND_NONE) return 0;
    // Without a session the kind is still returned, so OnKeyDown swallows the key but reports
    // nothing.
    if (!g_vol.session && !OpenSessionVolume(wnd)) return VolumeKeyResult(kind, false, 0);
    // Passing -1 toggles the mute state. With a step setting of 5, one step down takes a full
    // level from 1.0 to 0.95.
    const int r = kind == VK_KIND_MUTE ? g_vol.setMute(g_vol.session, -1)
                                       : g_vol.step(g_vol.session, VolumeKeyStep(hhk, kind), 100);
    return VolumeKeyResult(kind, true, r);
}
