#pragma once
// The state of the test prefix's Core Audio stand-in (fakeaudio.dll), in a named mapping that
// every process shares: the test reads and sets "the system volume" here.
#include <windows.h>

#include "tests/fake_audio/fake_audio.h"

constexpr wchar_t kFakeAudioMapping[] = L"KeloFakeAudioState";

struct SharedAudio {
    LONG seq;       // counts changes; a process that sees it move delivers its callbacks
    LONG holdMs;    // each delivery waits this long, holding its callbacks' references
    LONG delivered; // callback calls made, all processes together
    LONG fail;      // fake::Fail bits that every process's calls fail with
    fake::DeviceState devices[2];
};
