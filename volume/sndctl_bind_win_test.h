#pragma once
// The exports of sndctl64.dll bound the way its callers bind them: LoadLibraryW by file name,
// then GetProcAddress of each name.
#include <cstddef>

#include "volume/sndctl64.h"

struct Sndctl {
    HMODULE module = nullptr;
// An X-macro list, laid out by hand: the formatter would indent it further on every run.
// clang-format off
#define SNDCTL_EXPORTS(X)                                                                     \
  X(VolCoInitialize) X(VolCoUninitialize) X(DefaultVolOpenEx) X(DefaultVolOpen)              \
  X(DefaultVolClose) X(DefaultVolGetVol) X(DefaultVolSetVol) X(DefaultVolStepVol)            \
  X(DefaultVolGetMute) X(DefaultVolSetMute) X(DefaultVolGetChannelCount)                     \
  X(DefaultVolGetChannelVol) X(DefaultVolSetChannelVol) X(DefaultVolGetPeakValue)            \
  X(DefaultVolGetChannelsPeakValues) X(DefaultVolGetDeviceDesc) X(DefaultVolGetInterfaceName) \
  X(SimpleVolOpen) X(SimpleVolClose) X(SimpleVolGetVol) X(SimpleVolSetVol)                   \
  X(SimpleVolStepVol) X(SimpleVolGetMute) X(SimpleVolSetMute) X(SimpleVolGetGroupingParam)   \
  X(CreateStartupLink) X(GetStartupLink)
// clang-format on
#define SNDCTL_SLOT(name) decltype(&::name) name = nullptr;
    SNDCTL_EXPORTS(SNDCTL_SLOT)
#undef SNDCTL_SLOT

    // Loads the DLL and binds every export; the names that could not be bound are appended to
    // `missing`, separated by blanks.
    bool Load(char* missing, size_t size) {
        missing[0] = 0;
        module = LoadLibraryW(L"sndctl64.dll");
        if (!module) {
            lstrcpynA(missing, "sndctl64.dll", static_cast<int>(size));
            return false;
        }
        bool all = true;
#define SNDCTL_BIND(name)                                                                          \
    name =                                                                                         \
        reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(GetProcAddress(module, #name)));  \
    if (!name) {                                                                                   \
        all = false;                                                                               \
        if (lstrlenA(missing) + lstrlenA(#name) + 2 < static_cast<int>(size)) {                    \
            lstrcatA(missing, " ");                                                                \
            lstrcatA(missing, #name);                                                              \
        }                                                                                          \
    }
        SNDCTL_EXPORTS(SNDCTL_BIND)
#undef SNDCTL_BIND
        return all;
    }

    void Unload() {
        if (module) FreeLibrary(module);
        module = nullptr;
    }
};
