// The DefaultVol family: one audio endpoint's master and channel volume, mute, meter and
// names behind an opaque handle.
#include "volume/sndctl64.h"
#include "volume/vol_objects_win.h"

namespace {

constexpr float kFailedLevel = -1.0f;

// Serves both closing and a failed open: the handle is allocated zeroed, so whatever the open
// never reached is still null here.
void EndpointRelease(VolEndpoint* e) {
    // Detach first so a callback already on its way sees no handle, then unregister.
    if (e->deviceCallback) {
        e->deviceCallback->Detach();
        if (e->enumerator) e->enumerator->UnregisterEndpointNotificationCallback(e->deviceCallback);
        VolRelease(e->deviceCallback);
    }
    if (e->volumeCallback) {
        e->volumeCallback->Detach();
        if (e->volume) e->volume->UnregisterControlChangeNotify(e->volumeCallback);
        VolRelease(e->volumeCallback);
    }
    // Only now, because unregistering above still calls into volume and enumerator.
    VolRelease(e->meter);
    VolRelease(e->volume);
    VolRelease(e->device);
    VolRelease(e->enumerator);
}

// 1 muted, 0 not, -1 unreadable. EndpointOpen stores the -1 too, and the first notification then
// carries it as the previous mute state, 0xFF.
int ReadMute(IAudioEndpointVolume* v) {
    BOOL m = FALSE;
    if (FAILED(v->GetMute(&m))) return -1;
    return m ? 1 : 0;
}

// A registration that fails costs the handle only that kind of notification: the callback is
// dropped and the open goes on.
void StartNotifications(VolEndpoint* e, HWND wnd, UINT msg, int steps) {
    // The target has to be complete before registering, since a callback may run on another thread
    // from that moment on.
    e->notify.wnd = wnd;
    e->notify.msg = msg;
    e->notify.state.steps = steps;
    e->volumeCallback = CAudioEndpointVolumeCallback::Create(e);
    if (e->volumeCallback && FAILED(e->volume->RegisterControlChangeNotify(e->volumeCallback))) {
        VolRelease(e->volumeCallback);
    }
    e->deviceCallback = CMMNotificationClient::Create(e);
    if (e->deviceCallback &&
        FAILED(e->enumerator->RegisterEndpointNotificationCallback(e->deviceCallback))) {
        VolRelease(e->deviceCallback);
    }
}

// Each step runs only if the one before it worked, and the single check after the last step cleans
// up for all of them. A non-empty id picks the device by itself; flow and role count only without
// one. The meter is left to EnsureMeter.
VolEndpoint* EndpointOpen(LPCWSTR id, int flow, int role, HWND wnd, UINT msg, int steps) {
    auto* e = static_cast<VolEndpoint*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(VolEndpoint)));
    if (!e) return nullptr;
    // Zero would be a real level and a real mute state, so both start at -1: the first volume
    // reported, even 0.0, then counts as a change.
    e->notify.state = VolNotifyState{-1.0f, -1, 0};
    HRESULT hr =
        CoCreateInstance(vol_ids::kMMDeviceEnumerator, nullptr, CLSCTX_ALL,
                         vol_ids::kIMMDeviceEnumerator, reinterpret_cast<void**>(&e->enumerator));
    if (SUCCEEDED(hr) && e->enumerator) {
        if (id && *id) {
            hr = e->enumerator->GetDevice(id, &e->device);
        } else {
            hr = e->enumerator->GetDefaultAudioEndpoint(static_cast<EDataFlow>(flow),
                                                        static_cast<ERole>(role), &e->device);
        }
    }
    if (SUCCEEDED(hr) && e->device) {
        hr = e->device->Activate(vol_ids::kIAudioEndpointVolume, CLSCTX_ALL, nullptr,
                                 reinterpret_cast<void**>(&e->volume));
    }
    if (FAILED(hr) || !e->enumerator || !e->device || !e->volume) {
        EndpointRelease(e);
        HeapFree(GetProcessHeap(), 0, e);
        return nullptr;
    }
    // Must come before StartNotifications, because callbacks use this state as soon as they are
    // registered.
    e->notify.state.lastMute = ReadMute(e->volume);
    if (wnd && msg) StartNotifications(e, wnd, msg, steps);
    return e;
}

void EndpointClose(VolEndpoint* e) {
    EndpointRelease(e);
    HeapFree(GetProcessHeap(), 0, e);
}

// The handle to work on: the caller's, or a temporary default endpoint without notifications
// that the caller closes with EndCall.
VolEndpoint* BeginCall(VolEndpoint* vol) {
    return vol ? vol : EndpointOpen(nullptr, eRender, eConsole, nullptr, 0, 0);
}

void EndCall(VolEndpoint* vol, VolEndpoint* used) {
    if (used && used != vol) EndpointClose(used);
}

bool ReadLevel(VolEndpoint* e, float* level) {
    *level = 0.0f;
    return SUCCEEDED(e->volume->GetMasterVolumeLevelScalar(level));
}

float GetLevel(VolEndpoint* e) {
    float level;
    return ReadLevel(e, &level) ? level : kFailedLevel;
}

float GetChannelLevel(VolEndpoint* e, UINT channel) {
    float level = 0.0f;
    if (FAILED(e->volume->GetChannelVolumeLevelScalar(channel, &level))) return kFailedLevel;
    return level;
}

// Opens the meter on the first peak call and keeps it in the handle until EndpointRelease. A
// failed attempt leaves it null, so the next call tries again.
bool EnsureMeter(VolEndpoint* e) {
    if (e->meter) return true;
    if (!e->device) return false;
    HRESULT hr = e->device->Activate(vol_ids::kIAudioMeterInformation, CLSCTX_ALL, nullptr,
                                     reinterpret_cast<void**>(&e->meter));
    if (FAILED(hr)) e->meter = nullptr;
    return e->meter != nullptr;
}

// Returns characters without the terminator: the full length for a null buffer, otherwise what was
// copied. With size 3 and a ten-character name, n is 2, buffer[2] becomes the terminator and the
// result is 2. A size of 0 or less writes nothing and gives 0, as does a property that isn't a
// string.
int ReadDeviceString(IMMDevice* device, const PROPERTYKEY& key, LPWSTR buffer, int size) {
    IPropertyStore* store = nullptr;
    if (FAILED(device->OpenPropertyStore(STGM_READ, &store)) || !store) return 0;
    PROPVARIANT value;
    // Lets PropVariantClear run below even if GetValue fails.
    PropVariantInit(&value);
    int result = 0;
    if (SUCCEEDED(store->GetValue(key, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
        int length = lstrlenW(value.pwszVal);
        if (!buffer) {
            result = length;
        } else if (size > 0) {
            int n = length < size - 1 ? length : size - 1;
            for (int i = 0; i < n; ++i)
                buffer[i] = value.pwszVal[i];
            buffer[n] = 0;
            result = n;
        }
    }
    // Frees the string, so it has to wait until the copy is done.
    PropVariantClear(&value);
    store->Release();
    return result;
}

} // namespace

extern "C" {

VolEndpoint* WINAPI DefaultVolOpenEx(LPCWSTR deviceId, int dataFlow, int role, HWND notifyWnd,
                                     UINT notifyMsg, int steps) {
    return EndpointOpen(deviceId, dataFlow, role, notifyWnd, notifyMsg, steps);
}

VolEndpoint* WINAPI DefaultVolOpen(HWND notifyWnd, UINT notifyMsg, int steps) {
    return EndpointOpen(nullptr, eRender, eConsole, notifyWnd, notifyMsg, steps);
}

int WINAPI DefaultVolClose(VolEndpoint* vol) {
    if (!vol) return 0;
    EndpointClose(vol);
    return 1;
}

float WINAPI DefaultVolGetVol(VolEndpoint* vol) {
    return vol ? GetLevel(vol) : kFailedLevel;
}

// Returns the level asked for without reading it back. Out of range, NaN included, nothing is set
// and the current level is returned.
float WINAPI DefaultVolSetVol(VolEndpoint* vol, float level) {
    VolEndpoint* e = BeginCall(vol);
    if (!e) return kFailedLevel;
    float result;
    if (VolLevelInRange(level)) {
        result = SUCCEEDED(e->volume->SetMasterVolumeLevelScalar(level, &vol_ids::kNull))
                     ? level
                     : kFailedLevel;
    } else {
        result = GetLevel(e);
    }
    EndCall(vol, e);
    return result;
}

// VolPlanStep works out the new level and the return value. From 0.50, delta 5 on 100 steps sets
// 0.55 and returns 55. A pure query leaves plan.set false, so the result comes back with no write.
int WINAPI DefaultVolStepVol(VolEndpoint* vol, int delta, int steps) {
    if (!vol) return -1;
    float current;
    if (!ReadLevel(vol, &current)) return -1;
    VolStepPlan plan = VolPlanStep(current, delta, steps, true);
    if (plan.set && FAILED(vol->volume->SetMasterVolumeLevelScalar(plan.level, &vol_ids::kNull))) {
        return -1;
    }
    return plan.result;
}

int WINAPI DefaultVolGetMute(VolEndpoint* vol) {
    return vol ? ReadMute(vol->volume) : -1;
}

int WINAPI DefaultVolSetMute(VolEndpoint* vol, int mute) {
    VolEndpoint* e = BeginCall(vol);
    if (!e) return -1;
    int current = 0;
    // 0 and 1 don't depend on the present state, so an unreadable mute doesn't stop them. A toggle
    // or a query does need it and gives -1 when the read fails.
    if (mute != 0 && mute != 1) current = ReadMute(e->volume);
    int result = -1;
    if (current >= 0) {
        result = VolMuteTarget(mute, current);
        if ((mute == 0 || mute == 1 || mute == -1) &&
            FAILED(e->volume->SetMute(result, &vol_ids::kNull))) {
            result = -1;
        }
    }
    EndCall(vol, e);
    return result;
}

int WINAPI DefaultVolGetChannelCount(VolEndpoint* vol) {
    UINT count = 0;
    if (!vol || FAILED(vol->volume->GetChannelCount(&count))) return -1;
    return static_cast<int>(count);
}

float WINAPI DefaultVolGetChannelVol(VolEndpoint* vol, UINT channel) {
    return vol ? GetChannelLevel(vol, channel) : kFailedLevel;
}

float WINAPI DefaultVolSetChannelVol(VolEndpoint* vol, UINT channel, float level) {
    if (!vol) return kFailedLevel;
    // Out of range only reads, and reads what was asked about: that channel.
    if (!VolLevelInRange(level)) return GetChannelLevel(vol, channel);
    if (FAILED(vol->volume->SetChannelVolumeLevelScalar(channel, level, &vol_ids::kNull))) {
        return kFailedLevel;
    }
    return level;
}

float WINAPI DefaultVolGetPeakValue(VolEndpoint* vol) {
    if (!vol || !EnsureMeter(vol)) return kFailedLevel;
    float peak = 0.0f;
    if (FAILED(vol->meter->GetPeakValue(&peak))) return kFailedLevel;
    return peak;
}

// Returns how many channels the meter has, not how many peaks were written; -1 is kept for a null
// handle, 0 for failures. With two channels and count 1, peaks[0] is filled and the result is 2.
int WINAPI DefaultVolGetChannelsPeakValues(VolEndpoint* vol, int count, float* peaks) {
    if (!vol) return -1;
    if (!EnsureMeter(vol)) return 0;
    UINT n = 0;
    if (FAILED(vol->meter->GetMeteringChannelCount(&n))) return 0;
    if (!peaks) return static_cast<int>(n);
    // Without this a count of -3 would turn into a huge unsigned number below and pass as enough
    // room.
    if (count < 0) count = 0;
    if (n <= static_cast<UINT>(count)) {
        return SUCCEEDED(vol->meter->GetChannelsPeakValues(n, peaks)) ? static_cast<int>(n) : 0;
    }
    // Core Audio wants the exact channel count, so a shorter buffer can't be passed on; all peaks
    // are read here and the first count copied.
    auto* all = static_cast<float*>(HeapAlloc(GetProcessHeap(), 0, n * sizeof(float)));
    if (!all) return 0;
    int result = 0;
    if (SUCCEEDED(vol->meter->GetChannelsPeakValues(n, all))) {
        for (int i = 0; i < count; ++i)
            peaks[i] = all[i];
        result = static_cast<int>(n);
    }
    HeapFree(GetProcessHeap(), 0, all);
    return result;
}

int WINAPI DefaultVolGetDeviceDesc(VolEndpoint* vol, LPWSTR buffer, int size) {
    if (!vol || !vol->device) return 0;
    return ReadDeviceString(vol->device, vol_ids::kDeviceDesc, buffer, size);
}

int WINAPI DefaultVolGetInterfaceName(VolEndpoint* vol, LPWSTR buffer, int size) {
    VolEndpoint* e = BeginCall(vol);
    if (!e) return 0;
    int result = ReadDeviceString(e->device, vol_ids::kDeviceInterfaceFriendlyName, buffer, size);
    EndCall(vol, e);
    return result;
}

} // extern "C"
