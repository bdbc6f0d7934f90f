#pragma once
// The main program's volume back-end, portable part: the winmm mixer arithmetic (a step over
// all channel values that keeps the balance, also across a trip through 0) and the steps the
// wheel and the volume hotkeys ask for. Portable: no <windows.h>.
#include <cstdint>

// Channel values saved when the level was set to 0, so the next step up restores the balance.
constexpr int kMixerSavedMax = 8;
struct MixerBalance {
    uint32_t savedMax; // 0: nothing saved
    uint32_t saved[kMixerSavedMax];
};

// Result of one mixer step: whether `values` was changed (and must be written to the mixer)
// and the level the step reports.
struct MixerStepResult {
    bool changed;
    int level;
};

// One step of `delta` on a scale of |steps| (0: delta in raw control units) over the `count`
// values of the control. values is updated in place; level -1 when steps is out of range.
MixerStepResult MixerStepValues(uint32_t* values, int count, uint32_t minimum, uint32_t maximum,
                                int delta, int steps, MixerBalance* balance);

// Mute state of a mixer control: 1 only when every value has its lowest bit set.
int MixerMuteState(const uint32_t* values, int count);

// The mute state a request wants: 0 and 1 as given, -1 the opposite of `current`, anything
// else (2 queries) `current`.
int MuteTarget(int mode, int current);

// The step of a wheel turn or volume key: `volStep` with its sign; a modifier makes a step of
// 1 into 5 and any other step into 1; negated for a backward turn (delta < 0).
int ModifiedVolumeStep(int volStep, bool modifier, int delta);
