/*
 * Keeps levels, mute, peaks and one session in a single World object that the COM objects read and
 * change under one mutex. An object handed to a client carries at most a device index, so two
 * volumes opened on the same device show the same state. A setter changes the state under the
 * lock, copies it, lets go of the lock and queues a job, and the worker thread later calls the
 * callbacks registered by then. In shared mode the device states sit in the named mapping, and a
 * second thread polls a change counter to pick up what other processes did. Install or
 * InstallShared must come before any other call that touches the World, and no object may be
 * called after Uninstall, which deletes it.
 */
#include "tests/fake_audio/fake_audio.h"

#include "tests/fake_audio/fake_audio_shared.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fake {

const wchar_t* const kDeviceIds[2] = {L"{0.0.0.00000000}.{kelo-fake-speakers}",
                                      L"{0.0.0.00000000}.{kelo-fake-headphones}"};
const wchar_t* const kDeviceDescs[2] = {L"スピーカー", L"Headphones"};
const wchar_t* const kInterfaceNames[2] = {L"Kelo Fake Audio Adapter", L"USB Audio"};
const GUID kGrouping = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

namespace {

// Kept outside World so that the count survives Uninstall and can still be read when the World is
// gone.
std::atomic<long> g_live{0};

// Everything behind the objects. mu guards the queue, the flags, the records and the callback
// lists, and it is not recursive: no function that locks it may be called while it is held.
// Callbacks run without it, so they may call back into the objects.
struct World {
    std::mutex mu;
    uint32_t fail = 0;
    DeviceState local[2];
    // All access to device state goes through this pointer, so the same code serves both modes;
    // only InstallShared redirects it.
    DeviceState* devices = local; // in the shared mapping when shared
    SharedAudio* shared = nullptr;
    // The last counter value this process has dealt with, whether by its own change or through the
    // watcher.
    LONG seenSeq = 0;
    SessionState session;
    Record record;
    // Each entry in these three lists owns one reference, taken in AddTo and given back in
    // RemoveFrom.
    std::vector<IAudioEndpointVolumeCallback*> volumeCallbacks[2];
    std::vector<IMMNotificationClient*> clients;
    std::vector<IAudioSessionEvents*> sessionEvents;

    // The notification thread and its queue.
    std::deque<std::function<void()>> queue;
    // wake tells the worker of a new job or of stop; idle tells Flush that the queue has run dry.
    std::condition_variable wake, idle;
    // busy covers the time when a job has left the queue but is still running. Without it Flush
    // could return in the middle of a callback.
    bool busy = false, stop = false;
    std::thread worker;
};

World* g_world = nullptr;
DWORD g_cookie = 0;

// The process's own failures, and in shared mode those the test set for every process.
uint32_t FailMask() {
    // The caller must hold mu. The two masks are combined, so clearing one leaves the failures of
    // the other in force.
    const SharedAudio* sh = g_world->shared;
    return g_world->fail | (sh ? static_cast<uint32_t>(sh->fail) : 0);
}

// Takes mu itself, so it suits methods that need no other state. Code that already holds the lock
// must use FailMask, or it would deadlock.
bool Failing(uint32_t what) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    return (FailMask() & what) != 0;
}

// The caller holds mu. A null pointer counts as a miss just as a foreign GUID does, and one miss
// keeps the flag false until Reset.
void NoteContext(LPCGUID context) {
    if (!context || !IsEqualGUID(*context, vol_ids::kNull)) g_world->record.contextsNull = false;
}

// Takes mu, so callers must have released it. Jobs run one at a time in the order queued, which
// keeps notifications in the order of these calls.
void Enqueue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(g_world->mu);
        g_world->queue.push_back(std::move(job));
    }
    g_world->wake.notify_all();
}

void WorkerLoop() {
    World* w = g_world;
    std::unique_lock<std::mutex> lock(w->mu);
    for (;;) {
        // The condition is tested under the lock, so a job queued before the wait begins is not
        // missed.
        w->wake.wait(lock, [w] { return w->stop || !w->queue.empty(); });
        // Reached with an empty queue only after stop. Jobs still queued at that moment are run
        // first, so stopping drops no notification.
        if (w->queue.empty()) break;
        auto job = std::move(w->queue.front());
        w->queue.pop_front();
        w->busy = true;
        // The lock is released for the call because the job itself takes mu in Snapshot, and a
        // callback may read or set the volume.
        lock.unlock();
        job();
        lock.lock();
        w->busy = false;
        if (w->queue.empty()) w->idle.notify_all();
    }
}

// Takes the registered callbacks at delivery time, each with a reference held across the call,
// as the audio system does: a callback unregistered meanwhile may still get this one call.
template <class T> std::vector<T*> Snapshot(const std::vector<T*>& list) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    std::vector<T*> copy = list;
    // The references are taken under the same lock as the copy. Otherwise RemoveFrom could release
    // the last one between the copy and AddRef. The caller must release each pointer.
    for (T* p : copy)
        p->AddRef();
    return copy;
}

// The state travels with the notification, as of the moment of the change.
void DeliverLocal(int index, const DeviceState& d) {
    Enqueue([index, d] {
        // The Windows structure ends in an array of one float, and the second channel's level must
        // follow it directly in memory. With channels 0.5 and 0.8, afChannelVolumes[0] is 0.5 and
        // second, right behind it, is what a client reads as element 1.
        struct {
            AUDIO_VOLUME_NOTIFICATION_DATA data;
            float second;
        } n{};
        n.data.guidEventContext = vol_ids::kNull;
        n.data.bMuted = d.mute;
        n.data.fMasterVolume = d.master;
        n.data.nChannels = 2;
        n.data.afChannelVolumes[0] = d.channels[0];
        n.second = d.channels[1];
        std::vector<IAudioEndpointVolumeCallback*> callbacks =
            Snapshot(g_world->volumeCallbacks[index]);
        // A delivery that the test holds back keeps its references meanwhile, as a busy audio
        // system may: the callbacks can outlive their handle.
        if (SharedAudio* sh = g_world->shared) {
            // Exchanging 0 for 0 leaves the value as it is and serves as an atomic read of a field
            // that another process may write. The wait comes after Snapshot, so the references are
            // already held, and it delays every later job too.
            if (LONG hold = InterlockedCompareExchange(&sh->holdMs, 0, 0))
                Sleep(static_cast<DWORD>(hold));
        }
        for (IAudioEndpointVolumeCallback* cb : callbacks) {
            cb->OnNotify(&n.data);
            cb->Release();
            // Counted after Release, so once the number has moved, the reference for that call has
            // been given back.
            if (g_world->shared) InterlockedIncrement(&g_world->shared->delivered);
        }
    });
}

// A change made in this process: with the shared state, every other process that has the
// stand-in loaded learns of it through the change counter.
void DeliverEndpoint(int index, const DeviceState& d) {
    // Only the default device is announced to other processes; changes to the other device, and to
    // the session, are notified in this process alone.
    if (g_world->shared && index == kDefaultDevice) {
        std::lock_guard<std::mutex> lock(g_world->mu);
        // Recording the new value at once stops this process's watcher from delivering the change
        // a second time. If seq goes from 4 to 5, seenSeq is 5 here and the watcher sees no
        // difference, while a process still at 4 delivers.
        g_world->seenSeq = InterlockedIncrement(&g_world->shared->seq);
    }
    DeliverLocal(index, d);
}

// Shared mode: delivers the changes that other processes made.
void WatchShared() {
    for (;;) {
        Sleep(5);
        DeviceState snap;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            LONG seq = InterlockedCompareExchange(&g_world->shared->seq, 0, 0);
            if (seq == g_world->seenSeq) continue;
            g_world->seenSeq = seq;
            // Copied under the lock but delivered after it, since DeliverLocal locks mu again. It
            // calls DeliverLocal and not DeliverEndpoint, which would raise the counter again and
            // set the processes answering each other without end.
            snap = g_world->devices[kDefaultDevice];
        }
        DeliverLocal(kDefaultDevice, snap);
    }
}

// The state is captured by value, so two quick changes give two callbacks, each with its own
// level. The context is the null GUID, whatever the setter was given.
void DeliverSession(const SessionState& st) {
    Enqueue([st] {
        for (IAudioSessionEvents* ev : Snapshot(g_world->sessionEvents)) {
            ev->OnSimpleVolumeChanged(st.level, st.mute, &vol_ids::kNull);
            ev->Release();
        }
    });
}

// The list is passed by reference and touched only once the lock is held. The same pointer may be
// added twice; it then holds two references, is called twice per change and needs two removals.
template <class T> HRESULT AddTo(std::vector<T*>& list, T* p, uint32_t failWhen) {
    if (!p) return E_POINTER;
    std::lock_guard<std::mutex> lock(g_world->mu);
    if (FailMask() & failWhen) return E_FAIL;
    p->AddRef();
    list.push_back(p);
    return S_OK;
}

template <class T> HRESULT RemoveFrom(std::vector<T*>& list, T* p) {
    T* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_world->mu);
        auto it = std::find(list.begin(), list.end(), p);
        if (it == list.end()) return E_INVALIDARG;
        found = *it;
        list.erase(it);
    }
    // Released outside the lock because this may be the last reference, and the destructor it then
    // runs may call back into code that takes mu.
    found->Release();
    return S_OK;
}

// IUnknown of every stand-in object, counted in g_live.
template <class I> class Object : public I {
  public:
    // iid is kept as a reference, so it must outlive the object; the callers pass the constants of
    // vol_ids.
    Object(const IID& iid) : iid_(iid) { ++g_live; }
    virtual ~Object() { --g_live; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // Only IUnknown and the one interface of the class are answered; there is no way from one
        // object to another through QueryInterface.
        if (IsEqualGUID(iid, vol_ids::kIUnknown) || IsEqualGUID(iid, iid_)) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result of the decrement is kept in a local because refs_ is gone after the delete.
        long n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

  private:
    // Starts at 1: a new object already belongs to whoever asked for it, so factories hand it out
    // without AddRef.
    std::atomic<long> refs_{1};
    const IID& iid_;
};

HRESULT DupString(const wchar_t* s, LPWSTR* out) {
    // Counts the terminating null. An empty string still gives an allocation of one character, not
    // a null pointer.
    size_t n = wcslen(s) + 1;
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(n * sizeof(wchar_t)));
    // The memory comes from the COM allocator since the receiver frees it with CoTaskMemFree or
    // PropVariantClear.
    if (!*out) return E_OUTOFMEMORY;
    memcpy(*out, s, n * sizeof(wchar_t));
    return S_OK;
}

// Holds no level of its own. The scalar calls work from 0 to 1, while the decibel, step and range
// calls answer E_NOTIMPL.
class EndpointVolume : public Object<IAudioEndpointVolume> {
  public:
    explicit EndpointVolume(int index) : Object(vol_ids::kIAudioEndpointVolume), index_(index) {}
    HRESULT STDMETHODCALLTYPE
    RegisterControlChangeNotify(IAudioEndpointVolumeCallback* p) override {
        return AddTo(g_world->volumeCallbacks[index_], p, kFailRegisterVolume);
    }
    HRESULT STDMETHODCALLTYPE
    UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* p) override {
        return RemoveFrom(g_world->volumeCallbacks[index_], p);
    }
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* n) override {
        if (Failing(kFailChannels)) return E_FAIL;
        *n = 2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(FLOAT, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(FLOAT level, LPCGUID context) override {
        DeviceState snap;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            // The requested failure is checked before the arguments, so it wins even for a bad
            // level. Either way nothing is changed, counted or notified.
            if (FailMask() & kFailSetLevel) return E_FAIL;
            // Written as a negated range so that NaN is refused too: both comparisons are false
            // for it, whereas level < 0 || level > 1 would let it through.
            if (!(level >= 0.0f && level <= 1.0f)) return E_INVALIDARG;
            NoteContext(context);
            ++g_world->record.setLevelCalls;
            DeviceState& d = g_world->devices[index_];
            d.master = level;
            // The master level overwrites both channels, so any balance is lost: channels 0.2 and
            // 0.6 with a new master of 0.4 both become 0.4.
            d.channels[0] = d.channels[1] = level;
            snap = g_world->devices[index_];
        }
        // Called after the block has released mu, which DeliverEndpoint takes again. The copy made
        // under the lock keeps a later change out of this notification.
        DeliverEndpoint(index_, snap);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(FLOAT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(FLOAT* level) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailGetLevel) return E_FAIL;
        *level = g_world->devices[index_].master;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, FLOAT, LPCGUID) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT channel, FLOAT level,
                                                          LPCGUID context) override {
        DeviceState snap;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            if (FailMask() & kFailChannels) return E_FAIL;
            if (channel >= 2 || !(level >= 0.0f && level <= 1.0f)) return E_INVALIDARG;
            NoteContext(context);
            // Changes one channel and leaves the master as it was. The call is not counted in
            // setLevelCalls, but the notification goes out as for the master.
            g_world->devices[index_].channels[channel] = level;
            snap = g_world->devices[index_];
        }
        DeliverEndpoint(index_, snap);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, FLOAT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT channel, FLOAT* level) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailChannels) return E_FAIL;
        if (channel >= 2) return E_INVALIDARG;
        *level = g_world->devices[index_].channels[channel];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMute(WINBOOL mute, LPCGUID context) override {
        DeviceState snap;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            if (FailMask() & kFailSetMute) return E_FAIL;
            NoteContext(context);
            ++g_world->record.setMuteCalls;
            // Any nonzero value is stored as TRUE, so GetMute and the callbacks give 1 even if the
            // caller passed 5. Setting the value already held still notifies.
            g_world->devices[index_].mute = mute ? TRUE : FALSE;
            snap = g_world->devices[index_];
        }
        DeliverEndpoint(index_, snap);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailGetMute) return E_FAIL;
        *mute = g_world->devices[index_].mute;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolumeRange(FLOAT*, FLOAT*, FLOAT*) override { return E_NOTIMPL; }

  private:
    int index_;
};

class Meter : public Object<IAudioMeterInformation> {
  public:
    explicit Meter(int index) : Object(vol_ids::kIAudioMeterInformation), index_(index) {}
    // The peak of the device is the louder of its two channels: the starting peaks 0.25 and 0.75
    // give 0.75. Mute and level do not affect it.
    HRESULT STDMETHODCALLTYPE GetPeakValue(float* peak) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailPeaks) return E_FAIL;
        const DeviceState& d = g_world->devices[index_];
        *peak = std::max(d.peaks[0], d.peaks[1]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMeteringChannelCount(UINT* n) override {
        if (Failing(kFailPeaks)) return E_FAIL;
        *n = 2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetChannelsPeakValues(UINT32 n, float* peaks) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailPeaks) return E_FAIL;
        if (n != 2 || !peaks) return E_INVALIDARG; // the real meter wants the channel count
        peaks[0] = g_world->devices[index_].peaks[0];
        peaks[1] = g_world->devices[index_].peaks[1];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) override {
        *mask = 0;
        return S_OK;
    }

  private:
    int index_;
};

class PropertyStore : public Object<IPropertyStore> {
  public:
    explicit PropertyStore(int index) : Object(vol_ids::kIPropertyStore), index_(index) {}
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* n) override {
        *n = 2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* pv) override {
        // Comes first so that the caller may clear the value whichever way the call ends.
        PropVariantInit(pv);
        const wchar_t* text = nullptr;
        // The format GUID and the pid must both match; a known GUID with another pid counts as a
        // missing property.
        if (IsEqualGUID(key.fmtid, vol_ids::kDeviceDesc.fmtid) && key.pid == 2) {
            text = kDeviceDescs[index_];
        } else if (IsEqualGUID(key.fmtid, vol_ids::kDeviceInterfaceFriendlyName.fmtid) &&
                   key.pid == 2) {
            text = kInterfaceNames[index_];
        }
        if (!text) return S_OK; // VT_EMPTY, as for a missing property
        pv->vt = VT_LPWSTR;
        return DupString(text, &pv->pwszVal);
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override {
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }

  private:
    int index_;
};

// The session's own level and mute, apart from the device's. They live in this process's World
// even in shared mode, and several SimpleVolume objects act on the same pair.
class SimpleVolume : public Object<ISimpleAudioVolume> {
  public:
    SimpleVolume() : Object(vol_ids::kISimpleAudioVolume) {}
    HRESULT STDMETHODCALLTYPE SetMasterVolume(float level, LPCGUID context) override {
        SessionState snap;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            if (FailMask() & kFailSessionSet) return E_FAIL;
            if (!(level >= 0.0f && level <= 1.0f)) return E_INVALIDARG;
            NoteContext(context);
            // The same counters serve the session and the endpoint, so a test that uses both sees
            // the sum.
            ++g_world->record.setLevelCalls;
            g_world->session.level = level;
            snap = g_world->session;
        }
        DeliverSession(snap);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMasterVolume(float* level) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailSessionGet) return E_FAIL;
        *level = g_world->session.level;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMute(const WINBOOL mute, LPCGUID context) override {
        SessionState snap;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            if (FailMask() & kFailSessionSet) return E_FAIL;
            NoteContext(context);
            ++g_world->record.setMuteCalls;
            g_world->session.mute = mute ? TRUE : FALSE;
            snap = g_world->session;
        }
        DeliverSession(snap);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
        std::lock_guard<std::mutex> lock(g_world->mu);
        if (FailMask() & kFailSessionGet) return E_FAIL;
        *mute = g_world->session.mute;
        return S_OK;
    }
};

// Stateless apart from the event registrations, which go to the World's list: they stay there when
// this object is released and can be removed through another one.
class SessionControl : public Object<IAudioSessionControl> {
  public:
    SessionControl() : Object(vol_ids::kIAudioSessionControl) {}
    HRESULT STDMETHODCALLTYPE GetState(AudioSessionState* s) override {
        *s = AudioSessionStateInactive;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayName(LPWSTR* out) override { return DupString(L"", out); }
    HRESULT STDMETHODCALLTYPE SetDisplayName(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIconPath(LPWSTR* out) override { return DupString(L"", out); }
    HRESULT STDMETHODCALLTYPE SetIconPath(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGroupingParam(GUID* out) override {
        if (Failing(kFailGrouping)) return E_FAIL;
        *out = kGrouping;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetGroupingParam(LPCGUID, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterAudioSessionNotification(IAudioSessionEvents* p) override {
        return AddTo(g_world->sessionEvents, p, kFailRegisterSession);
    }
    HRESULT STDMETHODCALLTYPE UnregisterAudioSessionNotification(IAudioSessionEvents* p) override {
        return RemoveFrom(g_world->sessionEvents, p);
    }
};

void NoteSessionArgs(LPCGUID session, DWORD flags) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    // A null pointer and a pointer to the null GUID are both accepted as the default session. The
    // flag stays false after one other request until Reset.
    if ((session && !IsEqualGUID(*session, vol_ids::kNull)) || flags != 0) {
        g_world->record.sessionArgsNull = false;
    }
}

class SessionManager : public Object<IAudioSessionManager> {
  public:
    SessionManager() : Object(vol_ids::kIAudioSessionManager) {}
    HRESULT STDMETHODCALLTYPE GetAudioSessionControl(LPCGUID session, DWORD flags,
                                                     IAudioSessionControl** out) override {
        // Noted before the failure check, so the arguments are on record even when the call is
        // made to fail.
        NoteSessionArgs(session, flags);
        *out = nullptr;
        if (Failing(kFailSessionControl)) return E_FAIL;
        *out = new SessionControl;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSimpleAudioVolume(LPCGUID session, DWORD flags,
                                                   ISimpleAudioVolume** out) override {
        NoteSessionArgs(session, flags);
        *out = nullptr;
        if (Failing(kFailSimpleVolume)) return E_FAIL;
        *out = new SimpleVolume;
        return S_OK;
    }
};

class FakeDevice : public Object<IMMDevice> {
  public:
    explicit FakeDevice(int index) : Object(vol_ids::kIMMDevice), index_(index) {}
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD ctx, PROPVARIANT*, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::lock_guard<std::mutex> lock(g_world->mu);
        // FailMask and not Failing, because mu is already held here. Creating the objects under
        // the lock works since their constructors take no lock.
        uint32_t fail = FailMask();
        if (IsEqualGUID(iid, vol_ids::kIAudioEndpointVolume)) {
            // Recorded before the failure check, so the context can be checked even for an
            // interface that is reported as missing.
            g_world->record.volumeCtx = ctx;
            if (fail & kNoEndpointVolume) return E_NOINTERFACE;
            *out = static_cast<IAudioEndpointVolume*>(new EndpointVolume(index_));
        } else if (IsEqualGUID(iid, vol_ids::kIAudioMeterInformation)) {
            g_world->record.meterCtx = ctx;
            if (fail & kNoMeter) return E_NOINTERFACE;
            *out = static_cast<IAudioMeterInformation*>(new Meter(index_));
        } else if (IsEqualGUID(iid, vol_ids::kIAudioSessionManager)) {
            g_world->record.managerCtx = ctx;
            if (fail & kNoSessionManager) return E_NOINTERFACE;
            *out = static_cast<IAudioSessionManager*>(new SessionManager);
        } else {
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** out) override {
        *out = nullptr;
        // Only read access is granted, which fits a store that refuses SetValue and Commit.
        if (Failing(kFailPropertyStore) || access != STGM_READ) return E_FAIL;
        *out = new PropertyStore(index_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* out) override {
        return DupString(kDeviceIds[index_], out);
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
        *state = DEVICE_STATE_ACTIVE;
        return S_OK;
    }

  private:
    int index_;
};

class Enumerator : public Object<IMMDeviceEnumerator> {
  public:
    Enumerator() : Object(vol_ids::kIMMDeviceEnumerator) {}
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                      IMMDevice** out) override {
        *out = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            // Any flow and role is answered with the same device; what was asked for is only
            // recorded.
            g_world->record.flow = flow;
            g_world->record.role = role;
            if (FailMask() & kFailDefaultEndpoint) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        *out = new FakeDevice(kDefaultDevice);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** out) override {
        *out = nullptr;
        // Exact, case-sensitive comparison with the two known ids. A null id is answered as not
        // found, and unlike the default endpoint this lookup has no failure bit.
        for (int i = 0; i < 2; ++i) {
            if (id && wcscmp(id, kDeviceIds[i]) == 0) {
                *out = new FakeDevice(i);
                return S_OK;
            }
        }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE
    RegisterEndpointNotificationCallback(IMMNotificationClient* p) override {
        return AddTo(g_world->clients, p, kFailRegisterClient);
    }
    HRESULT STDMETHODCALLTYPE
    UnregisterEndpointNotificationCallback(IMMNotificationClient* p) override {
        return RemoveFrom(g_world->clients, p);
    }
};

// A single static object that is never deleted. Its reference counts are fixed numbers, so
// QueryInterface needs no AddRef, and it is not part of the live object count.
class Factory : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualGUID(iid, vol_ids::kIUnknown) || IsEqualGUID(iid, vol_ids::kIClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (Failing(kFailCreate)) return E_FAIL;
        auto* e = new Enumerator;
        HRESULT hr = e->QueryInterface(iid, out);
        // Gives up the creator's reference. After a successful query the count goes from 2 to 1
        // and the caller owns the object; after a failed one it goes from 1 to 0 and the
        // enumerator is deleted.
        e->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

IClassFactory* ClassFactory() {
    return &g_factory;
}

bool InstallShared() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    BOOL pending = FALSE;
    // Threads that arrive while the first is still setting up wait here, so none of them sees a
    // half-built World.
    if (!InitOnceBeginInitialize(&once, 0, &pending, nullptr)) return false;
    // Setup has already run. A failed one is not tried again: without a World this gives false for
    // the rest of the process.
    if (!pending) return g_world && g_world->shared;
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(SharedAudio), kFakeAudioMapping);
    // GetLastError must be read right after the mapping call, before another call overwrites it.
    // Only the process that created the mapping fills in the starting state; a later one would
    // wipe a level already set.
    bool created = map && GetLastError() != ERROR_ALREADY_EXISTS;
    void* view = map ? MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedAudio)) : nullptr;
    if (view) {
        // Lives as long as the process: the audio objects may be used up to its end.
        g_world = new World;
        g_world->shared = static_cast<SharedAudio*>(view);
        if (created)
            g_world->shared->devices[kDefaultDevice] =
                DeviceState{0.5f, {0.5f, 0.5f}, FALSE, {0.25f, 0.75f}};
        g_world->devices = g_world->shared->devices;
        // Starts from the present count, so changes made before this process joined are not
        // delivered to it as new. The pointers and this value must be set before the threads
        // start, because both threads use g_world at once.
        g_world->seenSeq = g_world->shared->seq;
        g_world->worker = std::thread(WorkerLoop);
        std::thread(WatchShared).detach();
    }
    InitOnceComplete(&once, 0, nullptr);
    return view != nullptr;
}

bool Install() {
    // An existing World and its worker are reused, so a repeated call does not start a second
    // thread.
    if (!g_world) {
        g_world = new World;
        g_world->worker = std::thread(WorkerLoop);
    }
    Reset();
    return SUCCEEDED(CoRegisterClassObject(vol_ids::kMMDeviceEnumerator, &g_factory,
                                           CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_cookie));
}

void Uninstall() {
    // Revoked first, so that COM hands out no new enumerator while the World is being taken down.
    if (g_cookie) CoRevokeClassObject(g_cookie);
    g_cookie = 0;
    if (g_world) {
        {
            std::lock_guard<std::mutex> lock(g_world->mu);
            // Set under the lock. Otherwise the worker could test the condition, miss the change
            // and then sleep through the wake-up, and join would never return.
            g_world->stop = true;
        }
        g_world->wake.notify_all();
        // Waits until the queued jobs have run, since they use g_world; only then may it be
        // deleted. Must not be called from a callback, which runs on the very thread being joined.
        g_world->worker.join();
        delete g_world;
        g_world = nullptr;
    }
}

void Reset() {
    // Notifications of earlier changes are delivered first, so they do not reach callbacks after
    // the reset. It must precede the lock, which Flush takes itself. Registered callbacks stay
    // registered.
    Flush();
    std::lock_guard<std::mutex> lock(g_world->mu);
    g_world->fail = 0;
    for (int i = 0; i < 2; ++i)
        g_world->devices[i] = DeviceState{0.5f, {0.5f, 0.5f}, FALSE, {0.25f, 0.75f}};
    // The other device gets a different master, 0.8 against 0.5, so a read from the wrong device
    // shows. Its channels stay at 0.5.
    g_world->devices[kOtherDevice].master = 0.8f;
    g_world->session = SessionState{1.0f, FALSE};
    g_world->record = Record{};
}

void SetFail(uint32_t mask) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    // Replaces the whole mask, so several failures must be passed together and 0 clears them. The
    // bits in the shared mapping are left alone.
    g_world->fail = mask;
}

DeviceState Device(int index) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    return g_world->devices[index];
}

void SetDevice(int index, const DeviceState& state) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    g_world->devices[index] = state;
}

SessionState Session() {
    std::lock_guard<std::mutex> lock(g_world->mu);
    return g_world->session;
}

void SetSession(const SessionState& state) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    g_world->session = state;
}

Record Recorded() {
    std::lock_guard<std::mutex> lock(g_world->mu);
    return g_world->record;
}

// Bypasses the failure bits, range check and records of the COM setters, so the test's own changes
// do not show up as calls of the DLL. Only master and mute change; the channel levels stay.
void ExternalEndpointChange(int index, float level, BOOL mute) {
    DeviceState snap;
    {
        std::lock_guard<std::mutex> lock(g_world->mu);
        g_world->devices[index].master = level;
        g_world->devices[index].mute = mute;
        snap = g_world->devices[index];
    }
    DeliverEndpoint(index, snap);
}

void ExternalSessionChange(float level, BOOL mute) {
    {
        std::lock_guard<std::mutex> lock(g_world->mu);
        g_world->session = SessionState{level, mute};
    }
    DeliverSession(SessionState{level, mute});
}

void DefaultDeviceChanged(EDataFlow flow, ERole role) {
    // Announces the other device but does not switch to it: GetDefaultAudioEndpoint goes on
    // returning kDefaultDevice.
    Enqueue([flow, role] {
        for (IMMNotificationClient* c : Snapshot(g_world->clients)) {
            c->OnDefaultDeviceChanged(flow, role, kDeviceIds[kOtherDevice]);
            c->Release();
        }
    });
}

void Flush() {
    std::unique_lock<std::mutex> lock(g_world->mu);
    // Both conditions are needed, as the last job leaves the queue before it runs. Calling this
    // from a callback would wait forever, because busy stays true until that callback returns. A
    // change by another process counts only once the watcher has queued it.
    g_world->idle.wait(lock, [] { return g_world->queue.empty() && !g_world->busy; });
}

long LiveObjects() {
    return g_live.load();
}

size_t VolumeCallbacks(int index) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    // Counts registrations, so a callback registered twice counts as two.
    return g_world->volumeCallbacks[index].size();
}

size_t Clients() {
    std::lock_guard<std::mutex> lock(g_world->mu);
    return g_world->clients.size();
}

size_t SessionEvents() {
    std::lock_guard<std::mutex> lock(g_world->mu);
    return g_world->sessionEvents.size();
}

namespace {
template <class T> T* First(const std::vector<T*>& list) {
    std::lock_guard<std::mutex> lock(g_world->mu);
    if (list.empty()) return nullptr;
    // The reference is taken while the list is locked, so the callback cannot be unregistered and
    // destroyed in between. It stays valid after it is unregistered, until the caller releases it.
    // An empty list gives null.
    list.front()->AddRef();
    return list.front();
}
} // namespace

IAudioEndpointVolumeCallback* GrabVolumeCallback(int index) {
    return First(g_world->volumeCallbacks[index]);
}
IMMNotificationClient* GrabClient() {
    return First(g_world->clients);
}
IAudioSessionEvents* GrabSessionEvents() {
    return First(g_world->sessionEvents);
}

} // namespace fake
