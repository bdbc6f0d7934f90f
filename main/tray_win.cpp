// The tray icon: its add, retries and refresh (timers 12 ... 15), the pictures shown for two
// seconds after a change, the tooltip and the menu.
#include "main/tray_win.h"

#include <shellapi.h>

#include "common/config.h"
#include "common/ini_file.h"
#include "common/version.h"
#include "main/main_state.h"
#include "main/resource.h"
#include "main/shell_api_win.h"
#include "main/volume_backend_win.h"

namespace {

// The shell knows the icon by this number together with the window, so both must be the same in
// every call about it.
constexpr UINT kIconId = 1;
// The shell takes cbSize as the version of the record. 976 bytes is its size in a 64-bit build.
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the full record of the shell");
// The values index kStrips and the arrays in Tray, so a new strip needs a row in kStrips at the
// same place.
enum Strip { StripDigits, StripMute, StripPriority, StripCount };

// `file` is the user's own bitmap beside the program and `resource` the built-in one that stands
// in for it. Both are loaded at `width` by 16 pixels.
struct StripFile {
    const wchar_t* file;
    UINT resource;
    int width;
};
const StripFile kStrips[StripCount] = {
    {L"num.bmp", IDB_DIGITS, kDigitStripWidth},
    {L"mute.bmp", IDB_MUTE, kMuteStripWidth},
    {L"prio.bmp", IDB_PRIORITY, kPrioStripWidth},
};

// The one tray icon of the process. `state` belongs to the caller of TrayAttach and is null until
// then, so nothing that tests a state bit may run earlier. The two icons are only borrowed, while
// the strips are owned here and freed by FreeIconBitmaps. keys[i] is the background colour of
// strips[i].
struct Tray {
    HINSTANCE module;
    HWND wnd;
    uint32_t* state;
    HICON icons[2];
    HBITMAP strips[StripCount];
    COLORREF keys[StripCount];
    POINT iconPoint;
    POINT menuDownPoint;
    unsigned long osMajor;
    wchar_t tip[128]; // the last tip handed to the shell, restored after the menu
};
Tray g_tray = {};

bool Has(uint32_t bit) {
    return (*g_tray.state & bit) != 0;
}

// The top left pixel of a strip gives its background colour. White is used when no device context
// can be had or the pixel can't be read.
COLORREF StripKey(HBITMAP strip) {
    COLORREF key = RGB(255, 255, 255);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return key;
    HGDIOBJ old = SelectObject(dc, strip);
    COLORREF c = GetPixel(dc, 0, 0);
    if (c != CLR_INVALID) key = c;
    // The strip must leave this context, because a bitmap can be selected into only one at a time
    // and it is drawn from later.
    SelectObject(dc, old);
    DeleteDC(dc);
    return key;
}

// The colour of a loaded strip was stored when it was loaded; another bitmap has its corner pixel
// read now.
COLORREF KeyOf(HBITMAP strip) {
    for (int i = 0; i < StripCount; ++i)
        if (g_tray.strips[i] == strip) return g_tray.keys[i];
    return StripKey(strip);
}

int MxType() {
    return static_cast<int>(g_MainSettings.MixerId >> 16);
}

// buf must hold kTipCapacity units. `muted` and `level` may be negative for a failed read.
void TooltipText(wchar_t* buf, int muted, int level) {
    wchar_t name[kTipCapacity] = L"";
    TipName kind = TipVolumeName;
    int room = 0;
    // A failed mute read (-1) takes the other branch and gets the volume name.
    if (muted > 0) {
        kind = TipMixerMuteName;
        room = TooltipNameRoom(kTipPrefixLength, kind);
        // A mixer type of 0 skips the mixer's own name. Then, or when the mixer gives none, the
        // word from the string table is used, and the changed kind lets it fill the whole tip.
        if (!MxType() || VolumeGetMuteName(name, room) <= 0) {
            kind = TipMuteWord;
            LoadStringW(g_tray.module, IDS_MUTE, name, kTipCapacity);
        }
    } else {
        room = TooltipNameRoom(kTipPrefixLength, kind);
        if (MxType())
            VolumeGetName(name, room);
        else
            LoadStringW(g_tray.module, IDS_VOLUME, name, kTipCapacity);
    }
    ComposeTooltip(buf, g_tray.osMajor > 4, muted, level, name, kind);
}

HICON StateIcon(bool warn) {
    return g_tray.icons[warn ? 1 : 0];
}

// A picture for two seconds; timer 12 then brings the state icon back.
BOOL ShowPicture(HICON picture, const wchar_t* tip) {
    // A null picture or tip leaves that part of the icon as it is, so a change without a picture
    // can still update the text.
    BOOL ok = TrayIcon(NIM_MODIFY, g_tray.wnd, kIconId, 0, picture, tip);
    // The shell has made its own copy, so the picture ends here; callers must not use it again.
    if (picture) DestroyIcon(picture);
    // Setting a timer that is already running starts it afresh, so during quick changes the last
    // picture gets its full two seconds.
    SetTimer(g_tray.wnd, kTimerIcon, kIconPictureMs, nullptr);
    return ok;
}

HICON MuteIcon(int muted, bool transparent) {
    return MakeIconFromBitmap(g_tray.strips[StripMute], MuteCellX(muted), 0, kIconSize, kIconSize,
                              transparent);
}

// The caller owns the icon. Null means there is nothing to draw, or that drawing failed.
HICON VolumeIcon(const VolumePicture& p, bool transparent) {
    switch (p.kind) {
    case VpMute:
        return MuteIcon(p.value, transparent);
    case VpLevel:
        return MakeNumberIcon(p.value, transparent);
    case VpNone:
        break;
    }
    return nullptr;
}

class ShellOfTray final : public IconShell {
  public:
    bool ShowStateIcon() override {
        return TrayIcon(NIM_MODIFY, g_tray.wnd, kIconId, 0, StateIcon(Has(Paused)), nullptr);
    }
    // With no message, icon or tip the call changes nothing, and its result tells whether the icon
    // exists.
    bool Probe() override { return TrayIcon(NIM_MODIFY, g_tray.wnd, kIconId, 0, nullptr, nullptr); }
    bool Add() override {
        wchar_t tip[kTipCapacity] = L"Kelo64";
        // Mode 2 and step 0 are used for what they return, the present mute state and the level on
        // a scale of 100.
        if (Has(VolumeReady)) TooltipText(tip, VolumeMute(2), VolumeStep(0, 100));
        return TrayIcon(NIM_ADD, g_tray.wnd, kIconId, KMM_TRAYNOTIFY, StateIcon(Has(HotkeyFailed)),
                        tip);
    }
    // The leading :: reaches the Windows function, which this method's own name hides.
    void SetTimer(unsigned id, unsigned ms) override { ::SetTimer(g_tray.wnd, id, ms, nullptr); }
};

// Does nothing when no icon is shown, so it can be called at any time. The bit is cleared whatever
// the shell answers.
void DeleteIcon() {
    if (Has(IconShown)) {
        TrayIcon(NIM_DELETE, g_tray.wnd, kIconId, 0, nullptr, nullptr);
        *g_tray.state &= ~IconShown;
    }
}

// Returns the loaded menu, which the caller must destroy; the popup inside goes with it.
HMENU BuildTrayMenu(HINSTANCE module, UINT menuId, UINT defaultItem, const TrayMenuFacts& facts) {
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(menuId));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    // Either null or a menu without a popup, which is handed back all the same so that it can be
    // destroyed.
    if (!popup) return menu;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    // This replaces the whole state of the item, so it comes before the loop, whose grey and check
    // marks would be lost otherwise.
    info.fMask = MIIM_STATE;
    info.fState = MFS_DEFAULT;
    SetMenuItemInfoW(popup, defaultItem, FALSE, &info);
    TrayMenuItem items[kTrayMenuItems];
    PlanTrayMenu(facts, items);
    for (const TrayMenuItem& item : items) {
        if (item.remove) {
            // Items are addressed by command, not by position, so a deletion does not disturb the
            // ones after it.
            DeleteMenu(popup, item.id, MF_BYCOMMAND);
            continue;
        }
        if (item.grey) EnableMenuItem(popup, item.id, MF_BYCOMMAND | MF_GRAYED);
        if (item.check) CheckMenuItem(popup, item.id, MF_BYCOMMAND | MF_CHECKED);
    }
    return menu;
}

// The tip as the shell shows it, without taking it as the icon's own.
void ShowTip(const wchar_t* tip) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = g_tray.wnd;
    data.uID = kIconId;
    data.uFlags = NIF_TIP;
    lstrcpynW(data.szTip, tip, 128);
    ShellNotifyIcon(NIM_MODIFY, &data);
}

void ShowTrayMenu(HWND wnd, HMENU popup) {
    POINT pt = {};
    GetCursorPos(&pt);
    // A popup menu closes on a click outside it only if its window is in the foreground.
    SetForegroundWindow(wnd);
    // The pointer rests on the icon while the menu is open, so a shell that does not hide the
    // tip for the menu (Wine) shows it over the menu's last entries: no tip meanwhile.
    const bool tipped = Has(IconShown) && g_tray.tip[0];
    if (tipped) ShowTip(L"");
    // Returns once the menu has closed. The chosen command reaches the window as a WM_COMMAND
    // message.
    TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, pt.x, pt.y, 0, wnd, nullptr);
    // Messages are handled while the menu is open, so the icon may have gone since; the bit is
    // tested again.
    if (tipped && Has(IconShown)) ShowTip(g_tray.tip);
    // Lets the menu close when the user clicks elsewhere.
    PostMessageW(wnd, WM_NULL, 0, 0);
}

} // namespace

// Must run before the other functions here, since they read the window and the state through
// g_tray. `state` and both icons stay the caller's and must remain valid for as long as the tray
// is in use.
void TrayAttach(HINSTANCE module, HWND wnd, uint32_t* state, HICON normal, HICON paused) {
    g_tray.module = module;
    g_tray.wnd = wnd;
    g_tray.state = state;
    g_tray.icons[0] = normal;
    g_tray.icons[1] = paused;
    g_tray.iconPoint = {kNoPoint, kNoPoint};
    g_tray.menuDownPoint = {kNoPoint, kNoPoint};
    unsigned long platform = 0;
    // The major version decides whether the tooltip breaks its line with CR LF or uses a blank.
    GetWinVersion(&platform, &g_tray.osMajor);
}

// Only the parts that are given get a flag: a zero message, null icon or null tip leaves that part
// of an existing icon unchanged.
BOOL TrayIcon(DWORD op, HWND wnd, UINT id, UINT callbackMsg, HICON icon, const wchar_t* tip) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = wnd;
    data.uID = id;
    if (callbackMsg) {
        data.uFlags |= NIF_MESSAGE;
        data.uCallbackMessage = callbackMsg;
    }
    if (icon) {
        data.uFlags |= NIF_ICON;
        data.hIcon = icon;
    }
    if (tip) {
        data.uFlags |= NIF_TIP;
        lstrcpynW(data.szTip, tip, 128);
        // Kept for the program's own icon only, so that ShowTrayMenu can bring the text back after
        // hiding it.
        if (wnd == g_tray.wnd && id == kIconId) lstrcpynW(g_tray.tip, tip, 128);
    }
    return ShellNotifyIcon(op, &data);
}

void FreeIconBitmaps() {
    for (HBITMAP& strip : g_tray.strips)
        if (strip) {
            DeleteObject(strip);
            // Null marks the strip as gone, so a second call doesn't delete it again and the Make
            // functions return no icon.
            strip = nullptr;
        }
}

// Frees the old strips first, so it can be called again after a change of settings. Each strip
// falls back to its resource on its own: one missing file does not affect the other two.
void LoadIconBitmaps(HINSTANCE module, bool fromFiles) {
    FreeIconBitmaps();
    for (int i = 0; i < StripCount; ++i) {
        const StripFile& s = kStrips[i];
        HANDLE image = nullptr;
        // Beside the program, whatever the current folder is.
        wchar_t path[MAX_PATH];
        if (fromFiles && ProgramFolderFile(s.file, path, MAX_PATH))
            image = LoadImageW(nullptr, path, IMAGE_BITMAP, s.width, kIconSize, LR_LOADFROMFILE);
        if (!image)
            image = LoadImageW(module, MAKEINTRESOURCEW(s.resource), IMAGE_BITMAP, s.width,
                               kIconSize, 0);
        // Null when neither source could be loaded; pictures from this strip are then left out.
        g_tray.strips[i] = static_cast<HBITMAP>(image);
        g_tray.keys[i] = g_tray.strips[i] ? StripKey(g_tray.strips[i]) : RGB(255, 255, 255);
    }
}

namespace {

// Cuts one rectangle out of the strip and makes an icon of it, which the caller must destroy. An
// icon needs a colour bitmap and a one-bit mask; where the mask is 1 and the colour black, the
// background shows through.
HICON MakeIcon(HBITMAP strip, int x, int y, int width, int height, bool transparent, COLORREF key) {
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen);
    HDC dst = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, width, height);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HICON icon = nullptr;
    if (src && dst && colour && mask) {
        HGDIOBJ oldSrc = SelectObject(src, strip);
        HGDIOBJ oldDst = SelectObject(dst, colour);
        BitBlt(dst, 0, 0, width, height, src, x, y, SRCCOPY);
        // The strip has been copied, so the same context now serves the mask.
        SelectObject(src, mask);
        if (transparent) {
            // Colour to monochrome: pixels of the background colour become 1.
            SetBkColor(dst, key);
            BitBlt(src, 0, 0, width, height, dst, 0, 0, SRCCOPY);
            // Black under the see-through pixels, so the icon shows the taskbar there.
            SetBkColor(dst, RGB(255, 255, 255));
            // Copied to colour, mask bits of 0 become black and bits of 1 white. DSna keeps the
            // target where the source is black and clears it where it is white, so just the
            // see-through pixels turn black.
            SetTextColor(dst, RGB(0, 0, 0));
            BitBlt(dst, 0, 0, width, height, src, 0, 0, 0x00220326 /* DSna */);
        } else {
            // A mask of zeros makes every pixel opaque.
            PatBlt(src, 0, 0, width, height, BLACKNESS);
        }
        // Both bitmaps must be out of their contexts before the icon is made from them and before
        // they are deleted.
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
        ICONINFO info = {TRUE, 0, 0, mask, colour};
        // The icon gets copies of the two bitmaps, so the originals are deleted below in either
        // case.
        icon = CreateIconIndirect(&info);
    }
    if (mask) DeleteObject(mask);
    if (colour) DeleteObject(colour);
    if (dst) DeleteDC(dst);
    if (src) DeleteDC(src);
    ReleaseDC(nullptr, screen);
    return icon;
}

} // namespace

HICON MakeIconFromBitmap(HBITMAP strip, int x, int y, int width, int height, bool transparent) {
    if (!strip) return nullptr;
    return MakeIcon(strip, x, y, width, height, transparent, KeyOf(strip));
}

// Null when the digit strip is not loaded or a drawing object can't be made; otherwise the caller
// owns the icon.
HICON MakeNumberIcon(int n, bool transparent) {
    HBITMAP digits = g_tray.strips[StripDigits];
    if (!digits) return nullptr;
    NumberPicture p = NumberPictureOf(n);
    if (p.full) return MakeIconFromBitmap(digits, p.leftX, 0, kIconSize, kIconSize, transparent);
    // Both halves side by side in a 16 x 16 piece of the strip's key colour.
    COLORREF key = g_tray.keys[StripDigits];
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen);
    HDC dst = CreateCompatibleDC(screen);
    HBITMAP piece = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    ReleaseDC(nullptr, screen);
    bool drawn = false;
    if (src && dst && piece) {
        HGDIOBJ oldSrc = SelectObject(src, digits);
        HGDIOBJ oldDst = SelectObject(dst, piece);
        HBRUSH brush = CreateSolidBrush(key);
        RECT all = {0, 0, kIconSize, kIconSize};
        // Filled first, so that the left half of a number below 10 keeps the key colour and
        // becomes transparent with it.
        FillRect(dst, &all, brush);
        DeleteObject(brush);
        if (p.leftX >= 0) BitBlt(dst, 0, 0, kDigitWidth, kIconSize, src, p.leftX, 0, SRCCOPY);
        BitBlt(dst, kDigitWidth, 0, kDigitWidth, kIconSize, src, p.rightX, 0, SRCCOPY);
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
        drawn = true;
    }
    if (dst) DeleteDC(dst);
    if (src) DeleteDC(src);
    // The key is passed on directly: the corner pixel of this piece comes from a digit cell when
    // there are two digits, so it is not looked up again.
    HICON icon = drawn ? MakeIcon(piece, 0, 0, kIconSize, kIconSize, transparent, key) : nullptr;
    if (piece) DeleteObject(piece);
    return icon;
}

// Opens the volume back-end only if the desktop volume, a volume area or one of the volume hotkeys
// needs it.
void OpenVolumeControl() {
    const MainSettings& s = g_MainSettings;
    bool wanted = (s.MainFlag & DesktopVolume) || FlagField(s.MainFlag, VolumeArea) != 0 ||
                  s.Hotkey[HkVolUp] || s.Hotkey[HkVolDown] || s.Hotkey[HkVolMute];
    *g_tray.state &= ~VolumeReady;
    if (!wanted) {
        VolumeClose();
        // The old tip named a volume that is no longer followed, so only the text goes back to the
        // plain name.
        if (Has(IconShown)) TrayIcon(NIM_MODIFY, g_tray.wnd, kIconId, 0, nullptr, L"Kelo64");
        return;
    }
    // The bit was cleared above, so after a failed open it stays off and the tooltip and the
    // middle button leave the volume alone.
    if (VolumeOpen(s.MixerId, g_tray.wnd, KMM_VOLUMENOTIFY, 100)) *g_tray.state |= VolumeReady;
}

void OnIconTimer(UINT id) {
    // Windows timers repeat until killed. This must come first, because RunIconTimer may set the
    // same id again, and killing it afterwards would cancel that new wait.
    KillTimer(g_tray.wnd, id);
    ShellOfTray shell;
    RunIconTimer(id, g_tray.state, (g_MainSettings.MainFlag & NoTrayIcon) != 0, shell);
}

void OnTrayNotify(UINT mouseMsg, const TrayMenuFacts& facts) {
    POINT pt = {};
    switch (mouseMsg) {
    case WM_MOUSEMOVE:
        // The shell reports moves only over the icon, so this is a place where the icon lies.
        if (GetCursorPos(&pt)) g_tray.iconPoint = pt;
        break;
    case WM_LBUTTONDBLCLK:
        // Posted as the menu command, so a double click and the menu item take the same path.
        PostMessageW(g_tray.wnd, WM_COMMAND, CmdPause, 0);
        break;
    case WM_RBUTTONDOWN:
        if (GetCursorPos(&pt)) g_tray.menuDownPoint = pt;
        break;
    case WM_RBUTTONUP: {
        POINT down = g_tray.menuDownPoint;
        // If no press was seen, the stored point is kNoPoint and the distance check fails, so no
        // menu opens.
        if (GetCursorPos(&pt) && IsMenuClick(down.x, down.y, pt.x, pt.y)) {
            HMENU menu = BuildTrayMenu(g_tray.module, IDM_TRAY, CmdPause, facts);
            if (menu) {
                if (HMENU popup = GetSubMenu(menu, 0)) ShowTrayMenu(g_tray.wnd, popup);
                DestroyMenu(menu);
            }
        }
        // Restarted after each right click, whether the menu opened or not.
        SetTimer(g_tray.wnd, kTimerTrim, kTrimAfterIconMs, nullptr);
        // Each release needs a press of its own; an old point must not open the menu later.
        g_tray.menuDownPoint = {kNoPoint, kNoPoint};
        break;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        if (Has(VolumeReady)) VolumeMute(-1);
        break;
    default:
        break;
    }
}

// The low byte of wParam is the new mute state, the next byte the one before, and lParam the
// level. wParam 0x0001 is a change to muted and shows the mute cell; 0x0101 means muted before and
// after, so the level is shown.
BOOL OnVolumeNotify(WPARAM wParam, LPARAM lParam) {
    int muted = static_cast<int>(wParam & 0xFF);
    int before = static_cast<int>((wParam >> 8) & 0xFF);
    int level = static_cast<int>(lParam);
    wchar_t tip[kTipCapacity];
    TooltipText(tip, muted, level);
    return ShowPicture(VolumeIcon(VolumePictureOf(muted != before, muted, level), true), tip);
}

// FALSE also covers a control that is neither the mute nor the volume control; nothing is touched
// then.
BOOL OnMixerChange(HMIXER mixer, DWORD controlId) {
    bool mute = IsMixerMuteControl(mixer, controlId);
    if (!mute && !IsMixerVolumeControl(mixer, controlId)) return FALSE;
    // The message names only the control that changed, so both values are read anew for the tip.
    int muted = VolumeMute(2);
    int level = VolumeStep(0, 100);
    wchar_t tip[kTipCapacity];
    TooltipText(tip, muted, level);
    return ShowPicture(VolumeIcon(VolumePictureOf(mute, muted, level), true), tip);
}

void OnVolumeKeyReport(uint32_t result) {
    const VolumePicture p = VolumeKeyPictureOf(result);
    // A failed key shows nothing and starts no timer. Otherwise only the picture changes, drawn
    // opaque, and the tip stays as it was.
    if (p.kind != VpNone) ShowPicture(VolumeIcon(p, false), nullptr);
}

void ShowPriorityPicture(int level) {
    int x = PriorityCellX(level);
    // Levels outside -2 ... 3 give -1 and are ignored, as is every level when the user wants no
    // icon.
    if (x < 0 || (g_MainSettings.MainFlag & NoTrayIcon)) return;
    HICON picture =
        MakeIconFromBitmap(g_tray.strips[StripPriority], x, 0, kIconSize, kIconSize, true);
    if (!picture) return;
    // Without an icon yet, this one is added so that it answers the mouse as the timer's would.
    BOOL ok = Has(IconShown)
                  ? TrayIcon(NIM_MODIFY, g_tray.wnd, kIconId, 0, picture, nullptr)
                  : TrayIcon(NIM_ADD, g_tray.wnd, kIconId, KMM_TRAYNOTIFY, picture, nullptr);
    // The bit follows the shell's answer. After a failure it is off, so the timer set below adds
    // the icon again instead of refreshing it.
    if (ok)
        *g_tray.state |= IconShown;
    else
        *g_tray.state &= ~IconShown;
    DestroyIcon(picture);
    SetTimer(g_tray.wnd, kTimerIcon, kIconPictureMs, nullptr);
}

void TrayShowHotkeyWarning() {
    if (!Has(IconShown)) return;
    TrayIcon(NIM_MODIFY, g_tray.wnd, kIconId, 0, StateIcon(true), nullptr);
    SetTimer(g_tray.wnd, kTimerIcon, kIconSoonMs, nullptr);
}

// Without an icon nothing is started here; adding one is left to the other paths.
void TrayRefreshSoon() {
    if (Has(IconShown)) SetTimer(g_tray.wnd, kTimerIcon, kIconSoonMs, nullptr);
}

// A new taskbar starts without icons, so the bit is cleared with no delete call, and timer 12 then
// adds the icon again. The old position no longer holds.
void TrayOnTaskbarCreated() {
    g_tray.iconPoint = {kNoPoint, kNoPoint};
    if (!Has(IconShown)) return;
    *g_tray.state &= ~IconShown;
    if (!(g_MainSettings.MainFlag & NoTrayIcon))
        SetTimer(g_tray.wnd, kTimerIcon, kIconSoonMs, nullptr);
}

// Removes the icon and lets timer 12 add it 20 ms later, which also builds its tip anew.
void TrayReset() {
    if (!Has(IconShown)) return;
    DeleteIcon();
    SetTimer(g_tray.wnd, kTimerIcon, kIconSoonMs, nullptr);
}

// Brings strips, volume and icon in line with the new settings. An icon that is wanted and already
// shown stays, and the new strips serve the next picture.
void TrayOnSettingsReloaded() {
    LoadIconBitmaps(g_tray.module, (g_MainSettings.MainFlag & IconBitmaps) != 0);
    g_tray.iconPoint = {kNoPoint, kNoPoint};
    OpenVolumeControl();
    bool noTray = (g_MainSettings.MainFlag & NoTrayIcon) != 0;
    if (noTray)
        DeleteIcon();
    else if (!Has(IconShown))
        SetTimer(g_tray.wnd, kTimerIcon, kIconSoonMs, nullptr);
}

// An icon that is not deleted would stay in the tray after the program ends, until the pointer
// passes over it. The two state icons are left to their owner.
void TrayShutdown() {
    DeleteIcon();
    FreeIconBitmaps();
}

// Holds kNoPoint in both coordinates until the mouse has moved over the icon, and again after a
// new taskbar or a reload of the settings.
POINT TrayIconPoint() {
    return g_tray.iconPoint;
}
