// Page 2, the other options: volume control, the main program's options and the Startup
// shortcut through the volume DLL.
#include <windows.h>

#include <initializer_list>

#include "common/system_dll.h"
#include "settings/app_win.h"
#include "settings/page_common_win.h"
#include "settings/page_other.h"
#include "settings/pages_win.h"
#include "settings/resource.h"
#include "volume/sndctl64.h"

namespace {

// The volume DLL, bound once per process and kept.
struct VolumeDll {
    // Set at the first attempt, so a failed load is not tried again in this process.
    bool tried;
    // True only once all exports were found and the DLL was initialised. The two pointers below
    // may be called only then: after a failed bind they can still hold addresses in the unloaded
    // DLL.
    bool bound;
    decltype(&GetStartupLink) getLink;
    decltype(&CreateStartupLink) createLink;
};
VolumeDll g_vol;

// Writes `out` in either case; a missing export leaves null there.
template <class F> bool Bind(HMODULE m, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    return out != nullptr;
}

bool BindVolumeDll() {
    if (g_vol.tried) return g_vol.bound;
    g_vol.tried = true;
    wchar_t path[MAX_PATH];
    HMODULE m = ProgramFolderFile(L"sndctl64.dll", path, MAX_PATH) ? LoadLibraryW(path) : nullptr;
    if (!m) return false;
    decltype(&VolCoInitialize) init;
    decltype(&VolCoUninitialize) uninit;
    // All four exports are required, and the first missing one unloads the DLL again.
    if (!Bind(m, "VolCoInitialize", init) || !Bind(m, "VolCoUninitialize", uninit) ||
        !Bind(m, "GetStartupLink", g_vol.getLink) ||
        !Bind(m, "CreateStartupLink", g_vol.createLink)) {
        FreeLibrary(m);
        return false;
    }
    // Has to run before `bound` is set, since that flag allows callers to use the link functions.
    init(nullptr);
    g_vol.bound = true;
    return true;
}

bool MainProgramPath(wchar_t (&path)[MAX_PATH]) {
    return ProgramFolderFile(L"Kelo64.exe", path, MAX_PATH) != 0;
}

// Mixer device 0 with a speaker volume control: the volume functions can work.
bool ProbeAudio() {
    const MixerApi* mx = BindMixerApi();
    HMIXER mixer;
    // Failing here leaves nothing to close; once the mixer is open, all paths run through the
    // close at the end.
    if (!mx || mx->open(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) return false;
    MIXERLINEW line{};
    line.cbStruct = sizeof line;
    // The line is looked up by this type, so it must be set before the query, as must cbStruct.
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    bool ok = mx->getLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                              MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR;
    if (ok) {
        MIXERCONTROLW control{};
        MIXERLINECONTROLSW lc{};
        lc.cbStruct = sizeof lc;
        // The line id found by the first query selects the line for the second. Only the success
        // of that query matters; the control's data is not read.
        lc.dwLineID = line.dwLineID;
        lc.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        lc.cControls = 1;
        lc.cbmxctrl = sizeof control;
        lc.pamxctrl = &control;
        ok = mx->getLineControls(reinterpret_cast<HMIXEROBJ>(mixer), &lc,
                                 MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
    }
    mx->close(mixer);
    return ok;
}

// Lists the mixer devices (before Vista); false when there is none.
bool ListMixers(HWND combo) {
    const MixerApi* mx = BindMixerApi();
    // Without the mixer functions the count is 0, and the list is reported as empty.
    const UINT n = mx ? mx->getNumDevs() : 0;
    UINT listed = 0;
    for (UINT i = 0; i < n; ++i) {
        MIXERCAPSW caps{};
        if (mx->getDevCaps(i, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caps.szPname));
        ++listed;
    }
    if (!listed) return false;
    // The low 16 bits hold the list index. With two devices listed, a stored index of 5 falls back
    // to 0 while the upper 16 bits are kept.
    UINT id = g_Settings.MixerId & 0xFFFF;
    if (id >= listed) {
        id = 0;
        g_Settings.MixerId &= 0xFFFF0000;
    }
    SendMessageW(combo, CB_SETCURSEL, id, 0);
    return true;
}

void Init(HWND page) {
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(page, GWLP_HINSTANCE));
    const uint32_t main = g_Settings.MainFlag;
    HWND area = GetDlgItem(page, IDC_OTH_VOLAREA);
    HWND mixer = GetDlgItem(page, IDC_OTH_MIXER);
    FillComboFromString(area, module, IDS_VOLUME_AREAS);
    // The area field's value is itself the index of the combo's line; Store relies on the same
    // order.
    SendMessageW(area, CB_SETCURSEL, FlagField(main, VolumeArea), 0);
    LoadChecks(page, kOtherChecks, kOtherCheckCount);
    if (!(main & (DesktopVolume | 0x00020000))) EnableControl(page, IDC_OTH_MIXER, false);
    bool audio;
    if (g_App.osMajor < 6) {
        audio = ListMixers(mixer);
    } else {
        audio = ProbeAudio();
        if (audio) {
            // From Vista on there is one fixed entry and the combo is disabled, which also makes
            // Store leave MixerId alone.
            FillComboFromString(mixer, module, IDS_DEFAULT_DEVICE);
            SendMessageW(mixer, CB_SETCURSEL, 0, 0);
            EnableControl(page, IDC_OTH_MIXER, false);
        }
    }
    // Without a working device the volume controls cannot be used now, but a device may be
    // missing only for a moment: they show what is stored, greyed, and OK keeps it.
    if (!audio) {
        // Disabling has an effect beyond the look: Store tests the two combos for it and then
        // takes the area from the settings and skips the mixer.
        for (int id :
             {IDC_OTH_VOLAREA, IDC_OTH_DESKTOPVOL, IDC_OTH_MIXER, IDC_OTH_VOLSTEP, IDC_OTH_VOLSPIN})
            EnableControl(page, id, false);
    }
    // Three characters leave room for a sign and two digits. The limit applies to typing, not to
    // the number set next.
    SendDlgItemMessageW(page, IDC_OTH_VOLSTEP, EM_LIMITTEXT, 3, 0);
    SetDlgItemInt(page, IDC_OTH_VOLSTEP, static_cast<UINT>(g_Settings.VolStep), TRUE);
    // SpinEdit reads these limits back from the bar: with 1 to 50 and a page of 1, a click moves
    // the number by one and stops at the ends.
    SetNumberBar(GetDlgItem(page, IDC_OTH_VOLSPIN), 1, 50, g_Settings.VolStep);
    wchar_t target[MAX_PATH];
    // If the DLL or the program path is not available, the Startup box is left as the dialog has
    // it.
    if (BindVolumeDll() && MainProgramPath(target)) {
        EnableControl(page, IDC_OTH_STARTUP, true);
        // Without a buffer the call only tells whether the shortcut exists.
        if (g_vol.getLink(target, nullptr, 0, nullptr))
            CheckDlgButton(page, IDC_OTH_STARTUP, BST_CHECKED);
    }
}

void ClampStepEdit(HWND page) {
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(page, IDC_OTH_VOLSTEP, &ok, TRUE));
    // An empty field, a field that is no number and 0 all become 5; other entries go through the
    // limits of VolStepOfEntry.
    SetDlgItemInt(page, IDC_OTH_VOLSTEP, static_cast<UINT>(ok && v ? VolStepOfEntry(v) : 5), TRUE);
}

void Store(HWND page) {
    // A disabled combo may have no selection, which would be stored as area 0, so the present
    // field is used instead.
    const int area =
        IsWindowEnabled(GetDlgItem(page, IDC_OTH_VOLAREA))
            ? static_cast<int>(SendDlgItemMessageW(page, IDC_OTH_VOLAREA, CB_GETCURSEL, 0, 0))
            : static_cast<int>(FlagField(g_Settings.MainFlag, VolumeArea));
    g_Settings.MainFlag = OtherMainFlagOf(
        g_Settings.MainFlag, area, CheckedBits(page, kOtherChecks, kOtherCheckCount, WordMain));
    // A mixer list that could not be filled chooses nothing.
    if (IsWindowEnabled(GetDlgItem(page, IDC_OTH_MIXER))) {
        const int mixer =
            static_cast<int>(SendDlgItemMessageW(page, IDC_OTH_MIXER, CB_GETCURSEL, 0, 0));
        // No selection (-1) and the first entry both give index 0; the upper 16 bits stay.
        g_Settings.MixerId =
            (g_Settings.MixerId & 0xFFFF0000) | (mixer > 0 ? static_cast<uint32_t>(mixer) : 0);
    }
    BOOL ok = FALSE;
    const int step = static_cast<int>(GetDlgItemInt(page, IDC_OTH_VOLSTEP, &ok, TRUE));
    // If the field holds no number, the stored step stays.
    if (ok) g_Settings.VolStep = VolStepOfEntry(step);
}

// The Startup shortcut as the box says, after every page accepted OK.
void ApplyStartup(HWND page, ApplyReport* report) {
    wchar_t target[MAX_PATH], link[MAX_PATH];
    // Binding was tried in Init; here only its result is checked, so a page without the DLL
    // changes no shortcut.
    if (!g_vol.bound || !MainProgramPath(target)) return;
    // Also fetches the shortcut's path, which the deletion below needs.
    const bool exists = g_vol.getLink(target, link, MAX_PATH, nullptr) != 0;
    const bool wanted = IsChecked(page, IDC_OTH_STARTUP);
    // A box that already agrees with the disk causes no work and no report. Past this point an
    // unticked box means that the shortcut exists, so `link` is filled when it is deleted.
    if (wanted == exists) return;
    const bool ok =
        wanted ? g_vol.createLink(target, nullptr, nullptr) != 0 : DeleteFileW(link) != 0;
    wchar_t what[64];
    LoadText(IDS_STARTUP_SHORTCUT, what, 64);
    ReportApply(report, ok, what);
}

void Command(HWND page, WPARAM wp) {
    // Correcting only when the edit loses the focus lets the user type unfinished numbers.
    if (LOWORD(wp) == IDC_OTH_VOLSTEP && HIWORD(wp) == EN_KILLFOCUS) ClampStepEdit(page);
}

// The null is the hscroll handler: the page has no number bar. The last two ids make
// StoredPageProc pass the spinner's WM_VSCROLL to SpinEdit for the step edit.
const StoredPage kPage = {Init, Store, Command, nullptr, IDC_OTH_VOLSPIN, IDC_OTH_VOLSTEP};

} // namespace

INT_PTR CALLBACK OtherPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled before StoredPageProc, which does not know this message; lp carries the report.
    if (msg == PGM_APPLY) {
        ApplyStartup(page, reinterpret_cast<ApplyReport*>(lp));
        return TRUE;
    }
    return StoredPageProc(page, msg, wp, lp, kPage);
}
