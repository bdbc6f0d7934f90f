// Start of the settings program: one copy per desktop, the version checks of the two DLLs,
// the settings loaded (or created), the exchange with the main program, then the frame or the
// debug dialog.
#include <windows.h>

#include <commctrl.h>

#include "common/instance_lock_win.h"
#include "common/instance_name_win.h"
#include "common/notify.h"
#include "common/strutil.h"
#include "common/system_dll.h"
#include "common/version.h"
#include "common/wndutil.h"
#include "settings/app_win.h"
#include "settings/key_capture_win.h"
#include "settings/pages_win.h"
#include "settings/resource.h"

namespace {

constexpr unsigned long kVolumeDllVersion = 0x00010048; // 1.72

// Whether to post at all: another process holding the name only makes the posts go unread.
bool MainProgramRuns() {
    wchar_t name[MAX_PATH];
    if (!MainInstanceMutexName(name, MAX_PATH)) return false;
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (m) CloseHandle(m);
    return m != nullptr;
}

// A running copy is there within moments of its mutex; one in its start-up (a version
// message box, say) or one that hangs is waited for this long at most.
constexpr unsigned kFindCopyMs = 3000;

// A window of a running copy of the settings program: shown and answering.
bool CopyWindowAnswersNull(HWND wnd) {
    return IsWindowVisible(wnd) && IsWndResponding(wnd, 1000);
}

// Product name, blank, product version, then string 9 (cut to the buffer); empty when the
// version resource gives nothing.
void FrameTitle(wchar_t* out, int cap) {
    out[0] = 0;
    const int n = GetVersionText(nullptr, out, cap, L" ", nullptr, nullptr);
    if (n <= 0) {
        out[0] = 0;
        return;
    }
    wchar_t suffix[32];
    LoadText(IDS_TITLE_SUFFIX, suffix, 32);
    lstrcpynW(out + n, suffix, cap - n);
}

// A DLL beside the program whose version can be read and is not `expected`.
bool OtherVersion(const wchar_t* dll, unsigned long expected) {
    wchar_t path[MAX_PATH];
    if (!ProgramFolderFile(dll, path, MAX_PATH)) return false;
    const unsigned long v = GetFileVersionNumber(path, nullptr);
    return v != 0 && v != expected;
}

void ShowError(UINT id) {
    wchar_t text[128];
    LoadText(id, text, 128);
    MessageBoxW(nullptr, text, L"Kelo64", MB_ICONERROR);
}

bool CommitFrame(HWND frame) {
    // A page that was created edits its keys; the save writes them only then.
    FrameDesc* d = reinterpret_cast<FrameDesc*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
    g_App.hotkeyPageOpened = d->pages[kHotkeyPage].wnd != nullptr;
    g_App.buttonPageOpened = d->pages[kButtonPage].wnd != nullptr;
    // Every page accepted: the settings file first, since it may still be refused or left
    // alone at the user's word; only then the pages' own files.
    if (!SaveSettingsAsking(frame, false)) return false;
    ApplyReport report{};
    wchar_t path[MAX_PATH];
    if (IniMakePath(path, MAX_PATH, kSettingsFileName))
        ReportApply(&report, true, path + GetFileNamePosW(path));
    for (int i = 0; i < d->pageCount; ++i)
        if (d->pages[i].wnd)
            SendMessageW(d->pages[i].wnd, PGM_APPLY, 0, reinterpret_cast<LPARAM>(&report));
    if (!report.failed[0]) return true;
    wchar_t format[256], caption[64], text[1400];
    LoadText(IDS_APPLY_FAILED, format, 256);
    LoadText(IDS_SAVE_CAPTION, caption, 64);
    wsprintfW(text, format, report.failed, report.written);
    MessageBoxW(frame, text, caption, MB_ICONERROR | MB_OK);
    return false;
}

int RunDebugDialog() {
    HWND dlg = CreateDialogParamW(g_App.module, MAKEINTRESOURCEW(IDD_DEBUG), nullptr,
                                  DebugDialogProc, reinterpret_cast<LPARAM>(g_App.module));
    if (!dlg) return 0;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (IsWindow(dlg) && IsDialogMessageW(dlg, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return static_cast<int>(m.wParam);
}

int RunSettingsFrame(int startPage) {
    FrameDesc d{};
    d.module = g_App.module;
    wchar_t title[32];
    FrameTitle(title, 32);
    d.title = title[0] ? title : nullptr;
    wchar_t fontText[64], face[LF_FACESIZE], size[16];
    LoadText(IDS_FONT, fontText, 64);
    if (SplitTwoFields(fontText, face, LF_FACESIZE, size, 16)) {
        d.fontFace = face;
        d.fontSize = static_cast<WORD>(ParseDecW(size));
    }
    wchar_t buttons[64], ok[32], cancel[32];
    LoadText(IDS_BUTTONS, buttons, 64);
    if (SplitTwoFields(buttons, ok, 32, cancel, 32)) {
        d.okText = ok;
        d.cancelText = cancel;
    }
    d.icon = static_cast<HICON>(
        LoadImageW(g_App.module, MAKEINTRESOURCEW(IDI_SETTINGS), IMAGE_ICON, 16, 16, 0));
    wchar_t titles[129];
    LoadText(IDS_PAGE_TITLES, titles, 129);
    FramePage pages[kPageCount];
    BuildPageTable(g_App.module, titles, pages);
    d.pageCount = kPageCount;
    d.startPage = startPage;
    // The hotkey page would put the focus into a key field: OK gets it instead.
    d.focusControl = startPage == kHotkeyPage ? IDOK : 0;
    d.pages = pages;
    d.commit = CommitFrame;
    return RunFrame(&d);
}

} // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
    RestrictLibrarySearch();
    g_App.module = module;
    wchar_t mutexName[40];
    FormatSettingsMutexName(mutexName, 40,
                            static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetDesktopWindow())));
    InstanceLock lock;
    if (!TakeInstanceLock(mutexName, CopyWindowAnswersNull, kFindCopyMs, &lock, nullptr)) {
        MessageBeep(0);
        wchar_t title[64];
        FrameTitle(title, 64);
        if (HWND running = FindWindowW(L"#32770", title)) SetForegroundWindow(running);
        return 0;
    }

    GetWinVersion(&g_App.platformId, &g_App.osMajor);
    if (OtherVersion(L"KHookW64.dll", GetFileVersionNumber(nullptr, nullptr)))
        ShowError(IDS_HOOK_VERSION);
    if (OtherVersion(L"sndctl64.dll", kVolumeDllVersion)) ShowError(IDS_VOLUME_VERSION);

    InitCommonControls();
    RegisterKeyWndClass(module);
    g_App.notifyMsg = RegisterWindowMessageW(kNotifyMsgName);
    g_App.layeredMask = LoadLayeredApi();

    // A first start creates the file with the defaults; a failure is shown and the user can
    // still try again with OK. A file that cannot be read whole stays as it is: the user is
    // told, and OK will not write it.
    const FileState settingsFile = LoadSettings(kSettingsFileName);
    if (settingsFile == FileMissing) {
        SaveSettingsAsking(nullptr, false);
    } else if (settingsFile != FileRead) {
        wchar_t path[MAX_PATH];
        IniMakePath(path, MAX_PATH, kSettingsFileName);
        ShowFileRefused(nullptr, path, settingsFile);
    }
    Notify(KNM_SETTINGSOPEN);

    const StartRequest req = ParseStartRequest(CommandArgument(GetCommandLineW()));
    int code;
    if (req.debugDialog || (GetKeyState(VK_RSHIFT) < 0 && GetKeyState(VK_RCONTROL) < 0)) {
        code = RunDebugDialog();
        if (code == 1 && !SaveSettingsAsking(nullptr, true)) code = 2;
    } else {
        code = RunSettingsFrame(req.page);
    }

    Notify(code == 1 ? KNM_SETTINGSSAVED : KNM_SETTINGSCLOSED);
    FreeLayeredApi();
    ReleaseInstanceLock(&lock);
    return code;
}

void Notify(unsigned code) {
    if (MainProgramRuns())
        PostMessageW(HWND_BROADCAST, g_App.notifyMsg, code, GetCurrentThreadId());
}
