#pragma once
// Exports of sndctl64.dll. Callers bind them at run time (LoadLibraryW, GetProcAddress by these
// names; `decltype(&DefaultVolOpen)` gives the pointer type) after VolCoInitialize on their
// thread. Handles are opaque and freed only by their close function.
#include <windows.h>

struct VolEndpoint;
struct VolSession;

extern "C" {

HRESULT WINAPI VolCoInitialize(LPVOID reserved);
void WINAPI VolCoUninitialize();

// Endpoint volume. dataFlow and role are EDataFlow and ERole values; notifications go to
// notifyWnd with notifyMsg when both are nonzero. steps > 0: levels as integers 0 ... steps;
// steps 0: levels as the bits of a float.
VolEndpoint* WINAPI DefaultVolOpenEx(LPCWSTR deviceId, int dataFlow, int role, HWND notifyWnd,
                                     UINT notifyMsg, int steps);
VolEndpoint* WINAPI DefaultVolOpen(HWND notifyWnd, UINT notifyMsg, int steps);
int WINAPI DefaultVolClose(VolEndpoint* vol);
float WINAPI DefaultVolGetVol(VolEndpoint* vol);
float WINAPI DefaultVolSetVol(VolEndpoint* vol, float level);
int WINAPI DefaultVolStepVol(VolEndpoint* vol, int delta, int steps);
int WINAPI DefaultVolGetMute(VolEndpoint* vol);
int WINAPI DefaultVolSetMute(VolEndpoint* vol, int mute);
int WINAPI DefaultVolGetChannelCount(VolEndpoint* vol);
float WINAPI DefaultVolGetChannelVol(VolEndpoint* vol, UINT channel);
float WINAPI DefaultVolSetChannelVol(VolEndpoint* vol, UINT channel, float level);
float WINAPI DefaultVolGetPeakValue(VolEndpoint* vol);
int WINAPI DefaultVolGetChannelsPeakValues(VolEndpoint* vol, int count, float* peaks);
int WINAPI DefaultVolGetDeviceDesc(VolEndpoint* vol, LPWSTR buffer, int size);
int WINAPI DefaultVolGetInterfaceName(VolEndpoint* vol, LPWSTR buffer, int size);

// The calling process's default session on the console render endpoint.
VolSession* WINAPI SimpleVolOpen(HWND notifyWnd, UINT notifyMsg, int steps);
int WINAPI SimpleVolClose(VolSession* vol);
float WINAPI SimpleVolGetVol(VolSession* vol);
float WINAPI SimpleVolSetVol(VolSession* vol, float level);
int WINAPI SimpleVolStepVol(VolSession* vol, int delta, int steps);
int WINAPI SimpleVolGetMute(VolSession* vol);
int WINAPI SimpleVolSetMute(VolSession* vol, int mute);
int WINAPI SimpleVolGetGroupingParam(VolSession* vol, GUID* param);

// The shortcut in the user's Startup folder.
int WINAPI CreateStartupLink(LPCWSTR target, LPCWSTR arguments, LPCWSTR description);
int WINAPI GetStartupLink(LPCWSTR target, LPWSTR linkPath, int size, int* count);

} // extern "C"
