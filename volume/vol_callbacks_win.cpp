// COM callbacks of the volume handles. They run on threads of the audio system, touch only the
// last notified state of their handle and talk to the caller only by posting.
#include "volume/vol_objects_win.h"

void* VolOwnerLink::Enter() {
    // Announce the call before looking at the owner; Detach clears the owner before it looks at
    // the count. Both are full barriers, so either this call sees no owner or Detach sees it busy.
    InterlockedIncrement(&busy);
    void* o = InterlockedCompareExchangePointer(&owner, nullptr, nullptr);
    if (!o) InterlockedDecrement(&busy);
    return o;
}

void VolOwnerLink::Leave() {
    InterlockedDecrement(&busy);
}

void VolOwnerLink::Detach() {
    InterlockedExchangePointer(&owner, nullptr);
    // A call inside only computes and posts, so this wait is short.
    for (unsigned spins = 0; InterlockedCompareExchange(&busy, 0, 0) != 0; ++spins) {
        if (spins < 64) {
            SwitchToThread();
        } else {
            Sleep(1);
        }
    }
}

namespace {

void PostChange(VolNotifyTarget* t, float level, BOOL muted) {
    VolNotice n;
    if (VolTakeChange(&t->state, level, muted ? 1 : 0, &n)) {
        // Sign-extended: the receiver reads the low 32 bits either as the int or as the float bits.
        PostMessageW(t->wnd, t->msg, static_cast<WPARAM>(n.wParam), static_cast<LPARAM>(n.lParam));
    }
}

} // namespace

HRESULT STDMETHODCALLTYPE
CAudioEndpointVolumeCallback::OnNotify(PAUDIO_VOLUME_NOTIFICATION_DATA data) {
    if (!data) return S_OK;
    if (VolEndpoint* e = Enter()) {
        PostChange(&e->notify, data->fMasterVolume, data->bMuted);
        Leave();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMMNotificationClient::OnDefaultDeviceChanged(EDataFlow flow, ERole role,
                                                                        LPCWSTR) {
    if (flow != eRender || role != eConsole) return S_OK;
    // The handle keeps its device; the caller reopens when it wants the new one.
    if (VolEndpoint* e = Enter()) {
        PostMessageW(e->notify.wnd, e->notify.msg, kVolDefaultDeviceChanged, 0);
        Leave();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CAudioSessionEvents::OnSimpleVolumeChanged(float level, WINBOOL mute,
                                                                     LPCGUID) {
    if (VolSession* s = Enter()) {
        PostChange(&s->notify, level, mute);
        Leave();
    }
    return S_OK;
}
