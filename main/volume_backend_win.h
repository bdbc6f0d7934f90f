#pragma once
// The main program's volume back-end: the master volume through a winmm mixer line before
// Windows 6.0, through sndctl64.dll (bound at run time) from 6.0 on. Callers see one set of
// operations; every one returns -1 (0 for the names and the open) when nothing is open.
#include <windows.h>

#include <mmsystem.h>

#include <cstdint>

// Opens the back-end for `mixerId` (MxType << 16 | MxId); changes are posted to wnd: with the
// DLL as `msg` (wParam previous mute << 8 | new mute, lParam the level on `steps`), with the
// mixer as MM_MIXM_CONTROL_CHANGE. 1 on success.
int VolumeOpen(uint32_t mixerId, HWND wnd, UINT msg, int steps);
// Closes whatever is open; 0 when nothing was. The volume DLL stays loaded until the process
// ends: the audio system may release a callback object of the closed handle later, and that
// code must still be there.
int VolumeClose();
// Steps the master level by delta on the scale `steps` (negative: grid steps with the DLL);
// delta 0 reads it. Returns the level on that scale.
int VolumeStep(int delta, int steps);
// 0 or 1 sets the mute state, -1 toggles it, anything else reads it; returns the state.
int VolumeMute(int mode);
// Name of the volume control (the device description with the DLL), and of the mixer's mute
// control (none with the DLL). Length copied.
int VolumeGetName(wchar_t* buffer, int size);
int VolumeGetMuteName(wchar_t* buffer, int size);
// Whether an MM_MIXM_CONTROL_CHANGE concerns the open volume or mute control.
int IsMixerVolumeControl(HMIXER mixer, DWORD controlId);
int IsMixerMuteControl(HMIXER mixer, DWORD controlId);
