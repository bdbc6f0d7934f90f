#pragma once
// The objects behind the opaque volume handles and the COM callbacks that report to them.
#include <new>

#include "volume/coreaudio_win.h"
#include "volume/vol_level.h"

// Where and how a handle's changes are posted, and the last state posted.
struct VolNotifyTarget {
    HWND wnd;
    UINT msg;
    VolNotifyState state;
};

class CAudioEndpointVolumeCallback;
class CMMNotificationClient;
class CAudioSessionEvents;

struct VolEndpoint {
    IMMDeviceEnumerator* enumerator;
    IMMDevice* device;
    IAudioEndpointVolume* volume;
    IAudioMeterInformation* meter;
    CAudioEndpointVolumeCallback* volumeCallback;
    CMMNotificationClient* deviceCallback;
    VolNotifyTarget notify;
};

struct VolSession {
    IAudioSessionManager* manager;
    ISimpleAudioVolume* simple;
    IAudioSessionControl* control;
    CAudioSessionEvents* events;
    VolNotifyTarget notify;
};

// A callback's link to its handle. The audio system may call a callback on its own thread at
// any time, also while the handle is being closed or after it was freed (it keeps its own
// reference to the callback). The handle detaches before it goes away: from then on the
// callback sees no owner, and the detach returns only when no call is still using the old one.
struct VolOwnerLink {
    void* owner;
    LONG busy;

    void* Enter(); // the owner, to be followed by Leave; or null, and nothing to leave
    void Leave();
    void Detach();
};

// IUnknown of the three callbacks: one reference at the start (the handle's), interlocked
// counting, deletion at zero; QueryInterface answers IUnknown and the callback's own interface.
template <class Self, class Interface, class Owner, const IID& kIid>
class VolCallback : public Interface {
  public:
    static Self* Create(Owner* owner) {
        void* block = HeapAlloc(GetProcessHeap(), 0, sizeof(Self));
        if (!block) return nullptr;
        Self* self = new (block) Self;
        self->refs_ = 1;
        self->link_.owner = owner;
        self->link_.busy = 0;
        return self;
    }
    void Detach() { link_.Detach(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualGUID(iid, vol_ids::kIUnknown) || IsEqualGUID(iid, kIid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            Self* self = static_cast<Self*>(this);
            self->~Self();
            HeapFree(GetProcessHeap(), 0, self);
        }
        return static_cast<ULONG>(n);
    }

  protected:
    // The owner for the length of one call (Leave afterwards), or null once detached.
    Owner* Enter() { return static_cast<Owner*>(link_.Enter()); }
    void Leave() { link_.Leave(); }

  private:
    LONG refs_;
    VolOwnerLink link_;
};

class CAudioEndpointVolumeCallback final
    : public VolCallback<CAudioEndpointVolumeCallback, IAudioEndpointVolumeCallback, VolEndpoint,
                         vol_ids::kIAudioEndpointVolumeCallback> {
  public:
    HRESULT STDMETHODCALLTYPE OnNotify(PAUDIO_VOLUME_NOTIFICATION_DATA data) override;
};

class CMMNotificationClient final
    : public VolCallback<CMMNotificationClient, IMMNotificationClient, VolEndpoint,
                         vol_ids::kIMMNotificationClient> {
  public:
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role,
                                                     LPCWSTR id) override;
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override {
        return S_OK;
    }
};

class CAudioSessionEvents final : public VolCallback<CAudioSessionEvents, IAudioSessionEvents,
                                                     VolSession, vol_ids::kIAudioSessionEvents> {
  public:
    HRESULT STDMETHODCALLTYPE OnDisplayNameChanged(LPCWSTR, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnIconPathChanged(LPCWSTR, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSimpleVolumeChanged(float level, WINBOOL mute,
                                                    LPCGUID context) override;
    HRESULT STDMETHODCALLTYPE OnChannelVolumeChanged(DWORD, float*, DWORD, LPCGUID) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnGroupingParamChanged(LPCGUID, LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChanged(AudioSessionState) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSessionDisconnected(AudioSessionDisconnectReason) override {
        return S_OK;
    }
};

// Releases a COM reference and clears it.
template <class T> inline void VolRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}
