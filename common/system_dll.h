#pragma once
// Libraries of the system taken from the system folder only, never from a search that would
// find a copy planted beside a program or in the current folder first; and the old winmm
// mixer functions, bound from there at run time so that no program imports winmm.dll (the
// loader would look for it in the program's folder first).
#include <windows.h>

#include <mmsystem.h>

#include <cstdint>

// LoadLibraryW of `name` ("winmm.dll") in the system folder; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function to bind by name into the function pointer at `target`.
struct ProcSlot {
    const char* name;
    void* target;
};
// Binds every slot from `module`; false when one is missing (the slots are then partly set).
bool BindProcs(HMODULE module, const ProcSlot* slots, int count);

// From here on a library loaded by bare name comes from the system folder only, where the
// system offers that (SetDefaultDllDirectories, Windows 8 and an updated Windows 7); the
// current folder leaves the search in any case. The programs call it first thing.
void RestrictLibrarySearch();

// A random word from the system's generator (advapi32.dll of the system folder, bound on first
// use); where that is missing, a mix of counters and addresses that differs every call.
uint32_t RandomWord();

// The mixer functions of winmm.dll; every pointer is set, or BindMixerApi returns null.
struct MixerApi {
    decltype(&mixerGetNumDevs) getNumDevs;
    decltype(&mixerGetDevCapsW) getDevCaps;
    decltype(&mixerOpen) open;
    decltype(&mixerClose) close;
    decltype(&mixerGetLineInfoW) getLineInfo;
    decltype(&mixerGetLineControlsW) getLineControls;
    decltype(&mixerGetControlDetailsW) getControlDetails;
    decltype(&mixerSetControlDetails) setControlDetails;
};
// Binds once per process and keeps the library loaded.
const MixerApi* BindMixerApi();
