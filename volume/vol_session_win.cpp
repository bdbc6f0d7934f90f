// The SimpleVol family: the calling process's own default audio session on the console render
// endpoint (the per-application volume).
#include "volume/sndctl64.h"
#include "volume/vol_objects_win.h"

namespace {

// Backs a handle-based C interface to the volume and mute of one audio session. SessionOpen goes
// from the device enumerator through the endpoint and session manager to the volume interface, and
// keeps the results in a heap-allocated VolSession that SimpleVolClose frees. The session control
// is fetched only when notifications or the grouping id need it. Setters given a null handle open
// a session for that one call; getters and stepping return a failure code instead. COM must be
// initialised before a session is opened.
constexpr float kFailedLevel = -1.0f;

void SessionRelease(VolSession* s) {
    // Events go first: unregistering needs the control, which is released just below.
    if (s->events) {
        s->events->Detach();
        if (s->control) s->control->UnregisterAudioSessionNotification(s->events);
        VolRelease(s->events);
    }
    VolRelease(s->control);
    VolRelease(s->simple);
    VolRelease(s->manager);
}

void SessionClose(VolSession* s) {
    SessionRelease(s);
    HeapFree(GetProcessHeap(), 0, s);
}

int ReadMute(ISimpleAudioVolume* v) {
    BOOL m = FALSE;
    // -1 marks a failed read, so callers can tell it from unmuted (0) and muted (1).
    if (FAILED(v->GetMute(&m))) return -1;
    return m ? 1 : 0;
}

bool ReadLevel(VolSession* s, float* level) {
    *level = 0.0f;
    return SUCCEEDED(s->simple->GetMasterVolume(level));
}

float GetLevel(VolSession* s) {
    float level;
    return ReadLevel(s, &level) ? level : kFailedLevel;
}

bool EnsureControl(VolSession* s) {
    if (s->control) return true;
    // A failure leaves the pointer null, so the next call tries again.
    if (FAILED(s->manager->GetAudioSessionControl(nullptr, 0, &s->control))) s->control = nullptr;
    return s->control != nullptr;
}

HRESULT ActivateManager(IAudioSessionManager** manager) {
    IMMDeviceEnumerator* enumerator = nullptr;
    HRESULT hr =
        CoCreateInstance(vol_ids::kMMDeviceEnumerator, nullptr, CLSCTX_ALL,
                         vol_ids::kIMMDeviceEnumerator, reinterpret_cast<void**>(&enumerator));
    // Success with a null pointer becomes E_POINTER, here and twice below, so a successful return
    // guarantees a usable manager.
    if (FAILED(hr) || !enumerator) return FAILED(hr) ? hr : E_POINTER;
    IMMDevice* device = nullptr;
    hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    enumerator->Release();
    if (FAILED(hr) || !device) return FAILED(hr) ? hr : E_POINTER;
    hr = device->Activate(vol_ids::kIAudioSessionManager, CLSCTX_INPROC_SERVER, nullptr,
                          reinterpret_cast<void**>(manager));
    device->Release();
    if (SUCCEEDED(hr) && !*manager) hr = E_POINTER;
    return hr;
}

VolSession* SessionOpen(HWND wnd, UINT msg, int steps) {
    auto* s =
        static_cast<VolSession*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(VolSession)));
    if (!s) return nullptr;
    // HeapAlloc runs no constructors, so the "nothing seen yet" values are stored by hand over the
    // zeroed memory.
    s->notify.state = VolNotifyState{-1.0f, -1, 0};
    HRESULT hr = ActivateManager(&s->manager);
    if (SUCCEEDED(hr)) hr = s->manager->GetSimpleAudioVolume(nullptr, 0, &s->simple);
    if (FAILED(hr) || !s->simple) {
        // Works on a half-built session because the members not yet obtained are still null.
        SessionClose(s);
        return nullptr;
    }
    // Read before registering, so the first notification already has a previous mute state to
    // report.
    s->notify.state.lastMute = ReadMute(s->simple);
    // Without a session control the session still works, only without notifications.
    if (wnd && msg && EnsureControl(s)) {
        // The target and scale are filled in before registration, since callbacks can arrive as
        // soon as it succeeds.
        s->notify.wnd = wnd;
        s->notify.msg = msg;
        s->notify.state.steps = steps;
        s->events = CAudioSessionEvents::Create(s);
        if (s->events && FAILED(s->control->RegisterAudioSessionNotification(s->events))) {
            VolRelease(s->events);
        }
    }
    return s;
}

VolSession* BeginCall(VolSession* vol) {
    return vol ? vol : SessionOpen(nullptr, 0, 0);
}

void EndCall(VolSession* vol, VolSession* used) {
    // Closes only a session that BeginCall opened; the caller's own handle stays open.
    if (used && used != vol) SessionClose(used);
}

} // namespace

extern "C" {

VolSession* WINAPI SimpleVolOpen(HWND notifyWnd, UINT notifyMsg, int steps) {
    return SessionOpen(notifyWnd, notifyMsg, steps);
}

int WINAPI SimpleVolClose(VolSession* vol) {
    if (!vol) return 0;
    SessionClose(vol);
    return 1;
}

float WINAPI SimpleVolGetVol(VolSession* vol) {
    return vol ? GetLevel(vol) : kFailedLevel;
}

float WINAPI SimpleVolSetVol(VolSession* vol, float level) {
    VolSession* s = BeginCall(vol);
    if (!s) return kFailedLevel;
    float result;
    // A level out of range, NaN included, writes nothing and returns the current level.
    if (VolLevelInRange(level)) {
        result =
            SUCCEEDED(s->simple->SetMasterVolume(level, &vol_ids::kNull)) ? level : kFailedLevel;
    } else {
        result = GetLevel(s);
    }
    EndCall(vol, s);
    return result;
}

int WINAPI SimpleVolStepVol(VolSession* vol, int delta, int steps) {
    if (!vol) return -1;
    float current;
    if (!ReadLevel(vol, &current)) return -1;
    VolStepPlan plan = VolPlanStep(current, delta, steps, false);
    // A plan without set skips the write but still returns its result.
    if (plan.set && FAILED(vol->simple->SetMasterVolume(plan.level, &vol_ids::kNull))) return -1;
    return plan.result;
}

int WINAPI SimpleVolGetMute(VolSession* vol) {
    return vol ? ReadMute(vol->simple) : -1;
}

int WINAPI SimpleVolSetMute(VolSession* vol, int mute) {
    VolSession* s = BeginCall(vol);
    if (!s) return -1;
    int current = 0;
    // Only a toggle or a query depends on the present state; 0 and 1 skip this read, so current
    // stays 0 and passes the check below.
    if (mute != 0 && mute != 1) current = ReadMute(s->simple);
    int result = -1;
    if (current >= 0) {
        result = VolMuteTarget(mute, current);
        // -1 toggles, so unmuted gives 1; a value such as 5 just reports the current state.
        if ((mute == 0 || mute == 1 || mute == -1) &&
            FAILED(s->simple->SetMute(result, &vol_ids::kNull))) {
            result = -1;
        }
    }
    EndCall(vol, s);
    return result;
}

int WINAPI SimpleVolGetGroupingParam(VolSession* vol, GUID* param) {
    if (!vol) return -1;
    // 0 means a valid handle but no id; -1 is kept for a null handle.
    if (!param || !EnsureControl(vol)) return 0;
    return SUCCEEDED(vol->control->GetGroupingParam(param)) ? 1 : 0;
}

} // extern "C"
