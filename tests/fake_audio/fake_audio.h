#pragma once
// A Core Audio stand-in registered in the test process for CLSID_MMDeviceEnumerator, so the
// volume DLL's own CoCreateInstance path reaches it. It keeps real state (levels, mute, peaks,
// the session), answers through the same interfaces, can fail any call on request and delivers
// the endpoint and session callbacks from a thread of its own, as the audio system does.
#include <cstdint>
#include <string>

#include "volume/coreaudio_win.h"

namespace fake {

enum Fail : uint32_t {
    kFailCreate = 1u << 0,          // the class factory's CreateInstance
    kFailDefaultEndpoint = 1u << 1, // GetDefaultAudioEndpoint
    kNoEndpointVolume = 1u << 2,    // Activate(IAudioEndpointVolume): E_NOINTERFACE
    kNoMeter = 1u << 3,             // Activate(IAudioMeterInformation): E_NOINTERFACE
    kNoSessionManager = 1u << 4,    // Activate(IAudioSessionManager): E_NOINTERFACE
    kFailGetLevel = 1u << 5,
    kFailSetLevel = 1u << 6,
    kFailGetMute = 1u << 7,
    kFailSetMute = 1u << 8,
    kFailChannels = 1u << 9,       // GetChannelCount and the channel level calls
    kFailPeaks = 1u << 10,         // GetPeakValue, GetMeteringChannelCount, GetChannelsPeakValues
    kFailPropertyStore = 1u << 11, // OpenPropertyStore
    kFailRegisterVolume = 1u << 12,
    kFailRegisterClient = 1u << 13,
    kFailRegisterSession = 1u << 14,
    kFailSessionControl = 1u << 15, // GetAudioSessionControl
    kFailSimpleVolume = 1u << 16,   // GetSimpleAudioVolume
    kFailSessionGet = 1u << 17,     // GetMasterVolume and GetMute of the session
    kFailSessionSet = 1u << 18,     // SetMasterVolume and SetMute of the session
    kFailGrouping = 1u << 19,
};

constexpr int kDefaultDevice = 0;
constexpr int kOtherDevice = 1;
extern const wchar_t* const kDeviceIds[2];
extern const wchar_t* const kDeviceDescs[2];
extern const wchar_t* const kInterfaceNames[2];
extern const GUID kGrouping;

struct DeviceState {
    float master;
    float channels[2];
    BOOL mute;
    float peaks[2];
};

struct SessionState {
    float level;
    BOOL mute;
};

// What the DLL asked for, for the tests to check.
struct Record {
    int flow = -1, role = -1;          // last GetDefaultAudioEndpoint
    DWORD volumeCtx = 0, meterCtx = 0; // CLSCTX of the last Activate of each
    DWORD managerCtx = 0;
    bool sessionArgsNull = true; // GetSimpleAudioVolume/GetAudioSessionControl: null GUID, 0
    bool contextsNull = true;    // every change passed GUID_NULL as its context
    int setMuteCalls = 0;        // endpoint and session SetMute
    int setLevelCalls = 0;       // master and session level sets
};

// Registers the class object (COM must be initialised on this thread) and starts the
// notification thread.
bool Install();
// The in-process server of a whole test prefix: the default device's state lives in the named
// mapping of tests/fake_audio/fake_audio_shared.h, so every process sees the same level and
// mute and gets the callbacks of a change that any of them made. Once per process.
bool InstallShared();
IClassFactory* ClassFactory();
void Uninstall();

// Back to the starting state: levels 0.5, not muted, no failures, empty records.
void Reset();
void SetFail(uint32_t mask);
DeviceState Device(int index);
void SetDevice(int index, const DeviceState& state); // no notification
SessionState Session();
void SetSession(const SessionState& state); // no notification
Record Recorded();

// Changes made by someone else: the state changes and the callbacks are delivered.
void ExternalEndpointChange(int index, float level, BOOL mute);
void ExternalSessionChange(float level, BOOL mute);
void DefaultDeviceChanged(EDataFlow flow, ERole role);

// Returns when every callback queued so far has been delivered.
void Flush();

// Live objects of the stand-in (enumerators, devices, volumes, meters, stores, session
// objects): zero once every handle is closed.
long LiveObjects();
size_t VolumeCallbacks(int index);
size_t Clients();
size_t SessionEvents();

// The first registered callback of each kind, with a reference of the caller's own.
IAudioEndpointVolumeCallback* GrabVolumeCallback(int index);
IMMNotificationClient* GrabClient();
IAudioSessionEvents* GrabSessionEvents();

} // namespace fake
