// The master volume behind one interface: the winmm mixer before Windows 6.0, the volume DLL
// from 6.0 on.
#include "main/volume_backend_win.h"

#include "common/ini_file.h"
#include "common/system_dll.h"
#include "common/version.h"
#include "main/volume_backend.h"
#include "volume/sndctl64.h"

namespace {

// ---- the volume DLL ------------------------------------------------------------------------

struct SndDll {
    // Set only once all the functions are bound, so a non-null module means that every pointer
    // below can be called.
    HMODULE module;
    // True between VolCoInitialize and the matching VolCoUninitialize, so the pair stays balanced
    // over repeated opens.
    bool comReady;
    VolEndpoint* handle;
    decltype(&::VolCoInitialize) VolCoInitialize;
    decltype(&::VolCoUninitialize) VolCoUninitialize;
    decltype(&::DefaultVolOpen) DefaultVolOpen;
    decltype(&::DefaultVolClose) DefaultVolClose;
    decltype(&::DefaultVolStepVol) DefaultVolStepVol;
    decltype(&::DefaultVolGetMute) DefaultVolGetMute;
    decltype(&::DefaultVolSetMute) DefaultVolSetMute;
    decltype(&::DefaultVolGetDeviceDesc) DefaultVolGetDeviceDesc;
    decltype(&::DefaultVolGetInterfaceName) DefaultVolGetInterfaceName;
};
SndDll g_dll = {};

// Copies the address bytewise into a slot of the function's own type, which avoids a cast between
// unrelated function pointer types. The slot is written even when the name is not found; the
// return value tells the difference.
template <class Fn> bool Bind(HMODULE module, const char* name, Fn* slot) {
    FARPROC proc = GetProcAddress(module, name);
    static_assert(sizeof *slot == sizeof proc);
    __builtin_memcpy(slot, &proc, sizeof proc);
    return proc != nullptr;
}

// Loads the DLL once; all nine functions must be there. A DLL that lacks one is freed at once
// (nothing of it ran), one that is complete stays for the life of the process.
bool LoadSndDll() {
    if (g_dll.module) return true;
    // By its full path beside the program: a search by name could find another copy first.
    wchar_t path[MAX_PATH];
    HMODULE module =
        ProgramFolderFile(L"sndctl64.dll", path, MAX_PATH) ? LoadLibraryW(path) : nullptr;
    if (!module) return false;
    SndDll d = {};
    d.module = module;
    // The single & evaluates every Bind, and one missing name makes the whole result false.
    bool all = Bind(module, "VolCoInitialize", &d.VolCoInitialize) &
               Bind(module, "VolCoUninitialize", &d.VolCoUninitialize) &
               Bind(module, "DefaultVolOpen", &d.DefaultVolOpen) &
               Bind(module, "DefaultVolClose", &d.DefaultVolClose) &
               Bind(module, "DefaultVolStepVol", &d.DefaultVolStepVol) &
               Bind(module, "DefaultVolGetMute", &d.DefaultVolGetMute) &
               Bind(module, "DefaultVolSetMute", &d.DefaultVolSetMute) &
               Bind(module, "DefaultVolGetDeviceDesc", &d.DefaultVolGetDeviceDesc) &
               Bind(module, "DefaultVolGetInterfaceName", &d.DefaultVolGetInterfaceName);
    if (!all) {
        FreeLibrary(module);
        return false;
    }
    // The local copy is published only now, so a failed load leaves g_dll untouched and a later
    // call tries again.
    g_dll = d;
    return true;
}

// Closes the endpoint before undoing the initialisation it was opened under. Both marks are
// cleared, so a second call does nothing; the module itself stays loaded.
void CloseDllHandle() {
    if (g_dll.handle) {
        g_dll.DefaultVolClose(g_dll.handle);
        g_dll.handle = nullptr;
    }
    if (g_dll.comReady) {
        g_dll.VolCoUninitialize();
        g_dll.comReady = false;
    }
}

// Each call opens a new endpoint, so a changed window, message or scale takes effect. The old
// handle is closed first, but an initialisation already made is kept and not repeated. If the open
// fails, CloseDllHandle undoes that too.
int DllOpen(HWND wnd, UINT msg, int steps) {
    if (!LoadSndDll()) return 0;
    if (g_dll.handle) {
        g_dll.DefaultVolClose(g_dll.handle);
        g_dll.handle = nullptr;
    }
    if (!g_dll.comReady) {
        g_dll.VolCoInitialize(nullptr);
        g_dll.comReady = true;
    }
    g_dll.handle = g_dll.DefaultVolOpen(wnd, msg, steps);
    if (g_dll.handle) return 1;
    CloseDllHandle();
    return 0;
}

// ---- the winmm mixer -----------------------------------------------------------------------

struct MixerControl {
    DWORD id; // kNone when the line has none
    // Values per channel for a control with multiple items, 0 for a plain one; the mixer call
    // expects that 0, while buffer sizes count it as 1.
    DWORD items;
    // Values the volume control is read and written with: 1 for a uniform control, otherwise the
    // line's channel count.
    DWORD channels;
    DWORD minimum, maximum;
    wchar_t name[MIXER_SHORT_NAME_CHARS];
};
constexpr DWORD kNone = static_cast<DWORD>(-1);

struct MixerState {
    HMIXER mixer;
    // This id and the device count below describe what the open handle was made for; MixerOpen
    // compares both to decide whether it can be kept.
    uint32_t mixerId;
    UINT devices;
    MixerControl volume;
    MixerControl mute;
    MixerBalance balance;
};
MixerState g_mixer = {nullptr, kNone, 0, {kNone, 0, 0, 0, 0, {}}, {kNone, 0, 0, 0, 0, {}}, {}};
// Bound whenever g_mixer.mixer is open.
const MixerApi* g_mx;

// Marks both controls as absent along with the handle, so steps, mute requests and name queries
// fail cleanly until the next successful MixerOpen.
void MixerClose() {
    if (g_mixer.mixer) g_mx->close(g_mixer.mixer);
    g_mixer.mixer = nullptr;
    g_mixer.mixerId = kNone;
    g_mixer.volume.id = kNone;
    g_mixer.mute.id = kNone;
}

// Asks for one control of the given type on the line, so a single structure serves as the result
// array. The id is reset before the query, and a failure therefore leaves the control marked as
// absent.
bool FindControl(HMIXER mixer, const MIXERLINEW& line, DWORD type, MixerControl* out) {
    MIXERCONTROLW control = {};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSW lc = {};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = line.dwLineID;
    lc.dwControlType = type;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof control;
    lc.pamxctrl = &control;
    out->id = kNone;
    if (g_mx->getLineControls(reinterpret_cast<HMIXEROBJ>(mixer), &lc,
                              MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        MMSYSERR_NOERROR)
        return false;
    out->id = control.dwControlID;
    out->items = (control.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? control.cMultipleItems : 0;
    // A uniform control has one setting for all channels, so it is handled as a single channel
    // whatever the line reports.
    out->channels = (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.cChannels;
    // Keeps at least one value, so the buffer and the step arithmetic have something to work on.
    if (out->channels == 0) out->channels = 1;
    out->minimum = control.Bounds.dwMinimum;
    out->maximum = control.Bounds.dwMaximum;
    lstrcpynW(out->name, control.szShortName, MIXER_SHORT_NAME_CHARS);
    return true;
}

// The low 16 bits of mixerId choose the device and the high 16 the line type: 0x10080001 is device
// 1 with type 0x1008. The state is filled in only after a usable control was found, so a failed
// open leaves the mixer closed.
int MixerOpen(uint32_t mixerId, HWND wnd) {
    g_mx = BindMixerApi();
    if (!g_mx) return 0;
    UINT devices = g_mx->getNumDevs();
    // The same id is not enough to keep the handle: when the number of devices has changed, an
    // index may mean another device.
    if (g_mixer.mixer && devices == g_mixer.devices && mixerId == g_mixer.mixerId) return 1;
    MixerClose();
    HMIXER mixer = nullptr;
    // With a window, winmm reports changes to it as MM_MIXM_CONTROL_CHANGE messages; without one
    // no callback is asked for.
    if (g_mx->open(&mixer, mixerId & 0xFFFF, reinterpret_cast<DWORD_PTR>(wnd), 0,
                   wnd ? CALLBACK_WINDOW : 0) != MMSYSERR_NOERROR)
        return 0;
    DWORD type = mixerId >> 16;
    // A type outside the two accepted ranges, such as 0 from a plain device number, selects the
    // speaker line.
    bool known = (type >= 1 && type <= 8) || (type >= 0x1001 && type <= 0x100A);
    MIXERLINEW line = {};
    line.cbStruct = sizeof line;
    line.dwComponentType = known ? type : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    bool haveLine = g_mx->getLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                                      MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) ==
                    MMSYSERR_NOERROR;
    bool volume =
        haveLine && FindControl(mixer, line, MIXERCONTROL_CONTROLTYPE_VOLUME, &g_mixer.volume);
    bool mute = haveLine && FindControl(mixer, line, MIXERCONTROL_CONTROLTYPE_MUTE, &g_mixer.mute);
    // The saved shares belong to the control used before and must not be applied to the new one.
    g_mixer.balance.savedMax = 0;
    // One of the two controls is enough; the functions for the absent one then report failure by
    // its kNone id.
    if (!volume && !mute) {
        g_mx->close(mixer);
        return 0;
    }
    g_mixer.mixer = mixer;
    g_mixer.mixerId = mixerId;
    g_mixer.devices = devices;
    return 1;
}

// Reads (or writes) every value of a control into a zeroed heap block the caller frees.
DWORD* ControlValues(const MixerControl& c, DWORD channels, int* count) {
    // The block holds channels * items values: two channels of a plain control need two, which is
    // 8 bytes. The caller has to check for null before using it.
    DWORD items = c.items ? c.items : 1;
    *count = static_cast<int>(channels * items);
    return static_cast<DWORD*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DWORD) * channels * items));
}

// Reads into or writes from the same block, so channels must be the number the block was sized
// with; a larger one would run past its end.
MMRESULT ControlDetails(const MixerControl& c, DWORD channels, DWORD* values, bool write) {
    MIXERCONTROLDETAILS d = {};
    d.cbStruct = sizeof d;
    d.dwControlID = c.id;
    d.cChannels = channels;
    d.cMultipleItems = c.items;
    d.cbDetails = sizeof(DWORD);
    d.paDetails = values;
    HMIXEROBJ obj = reinterpret_cast<HMIXEROBJ>(g_mixer.mixer);
    return write ? g_mx->setControlDetails(obj, &d, MIXER_OBJECTF_HMIXER)
                 : g_mx->getControlDetails(obj, &d, MIXER_OBJECTF_HMIXER);
}

// Reads all values, lets MixerStepValues change them in place and writes them back as a whole.
// Returns -1 when there is no volume control, the memory or the read fails, or the scale is
// refused.
int MixerStep(int delta, int steps) {
    const MixerControl& c = g_mixer.volume;
    if (!g_mixer.mixer || c.id == kNone) return -1;
    int count = 0;
    DWORD* values = ControlValues(c, c.channels, &count);
    if (!values) return -1;
    int level = -1;
    if (ControlDetails(c, c.channels, values, false) == MMSYSERR_NOERROR) {
        static_assert(sizeof(DWORD) == sizeof(uint32_t));
        MixerStepResult r = MixerStepValues(reinterpret_cast<uint32_t*>(values), count, c.minimum,
                                            c.maximum, delta, steps, &g_mixer.balance);
        level = r.level;
        // A query with delta 0 normally changes nothing and so ends here without a write.
        if (r.changed) ControlDetails(c, c.channels, values, true);
    }
    HeapFree(GetProcessHeap(), 0, values);
    return level;
}

// Returns the resulting mute state, or -1 on failure. A mode that asks for the present state, such
// as 2, goes through the same path but writes nothing.
int MixerSetMute(int mode) {
    const MixerControl& c = g_mixer.mute;
    if (!g_mixer.mixer || c.id == kNone) return -1;
    int count = 0;
    // One channel is passed whatever the line has, which winmm takes as a setting for all channels
    // together; count is then the number of items.
    DWORD* values = ControlValues(c, 1, &count);
    if (!values) return -1;
    int result = -1;
    if (ControlDetails(c, 1, values, false) == MMSYSERR_NOERROR) {
        int state = MixerMuteState(reinterpret_cast<uint32_t*>(values), count);
        int want = MuteTarget(mode, state);
        result = want;
        if (want != state) {
            for (int i = 0; i < count; ++i)
                values[i] = static_cast<DWORD>(want);
            // The wanted state is reported only if the write succeeded.
            if (ControlDetails(c, 1, values, true) != MMSYSERR_NOERROR) result = -1;
        }
    }
    HeapFree(GetProcessHeap(), 0, values);
    return result;
}

bool UseDll() {
    unsigned long platform = 0, major = 0;
    GetWinVersion(&platform, &major);
    return major >= 6;
}

} // namespace

// The Windows version picks the path, and each uses its own arguments: the DLL ignores mixerId,
// while the mixer ignores msg and steps and takes its scale with each VolumeStep instead.
int VolumeOpen(uint32_t mixerId, HWND wnd, UINT msg, int steps) {
    if (!UseDll()) return MixerOpen(mixerId, wnd);
    return DllOpen(wnd, msg, steps);
}

// Returns 1 once the DLL has been loaded, even with no endpoint open, because the module outlives
// its handles. Otherwise the result tells whether a mixer was open.
int VolumeClose() {
    if (g_dll.module) {
        CloseDllHandle();
        return 1;
    }
    if (g_mixer.mixer) {
        MixerClose();
        return 1;
    }
    return 0;
}

int VolumeStep(int delta, int steps) {
    // An open DLL endpoint takes precedence. Without one the call falls through to the mixer,
    // which returns -1 if it is not open either.
    if (g_dll.handle) return g_dll.DefaultVolStepVol(g_dll.handle, delta, steps);
    return MixerStep(delta, steps);
}

int VolumeMute(int mode) {
    if (g_dll.handle) return g_dll.DefaultVolSetMute(g_dll.handle, mode);
    return MixerSetMute(mode);
}

int VolumeGetName(wchar_t* buffer, int size) {
    // Below two characters there is no room for a letter and its terminator.
    if (!buffer || size < 2) return 0;
    if (g_dll.handle) return g_dll.DefaultVolGetDeviceDesc(g_dll.handle, buffer, size);
    if (!g_mixer.mixer || g_mixer.volume.id == kNone) return 0;
    // Cuts the name to size - 1 characters and terminates it, so the returned length is that of
    // the text actually copied.
    lstrcpynW(buffer, g_mixer.volume.name, size);
    return lstrlenW(buffer);
}

int VolumeGetMuteName(wchar_t* buffer, int size) {
    // Only the mixer path has a separate mute name; with a DLL endpoint open the result is 0 and
    // the buffer is left alone.
    if (!buffer || size < 2 || g_dll.handle || !g_mixer.mixer || g_mixer.mute.id == kNone) return 0;
    lstrcpynW(buffer, g_mixer.mute.name, size);
    return lstrlenW(buffer);
}

// The handle is compared as well as the id, since control ids are meaningful only within one mixer
// device. This lets the receiver of a change message tell volume from mute.
int IsMixerVolumeControl(HMIXER mixer, DWORD controlId) {
    return g_mixer.mixer && mixer == g_mixer.mixer && controlId == g_mixer.volume.id;
}

int IsMixerMuteControl(HMIXER mixer, DWORD controlId) {
    return g_mixer.mixer && mixer == g_mixer.mixer && controlId == g_mixer.mute.id;
}
