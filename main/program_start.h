#pragma once
// How a command line becomes a process start: the command line handed to CreateProcessW and
// its working directory. A bare program name is taken from the main program's own folder.
#include "common/wchar16.h"

constexpr int kStartCap = 260;

struct StartCommand {
    WChar commandLine[kStartCap];
    WChar directory[kStartCap]; // empty: no working directory
};

// `programDir` is the main program's folder with its trailing separator. Returns false when
// there is nothing to start or the result does not fit.
bool BuildStartCommand(const WChar* text, const WChar* argument, const WChar* programDir,
                       StartCommand* out);

// Places a w × h rectangle in a work area of the given size at position 1 … 9 (left/right/
// centre by top/centre/bottom); returns the top-left corner relative to the work area.
struct PlacePoint {
    int x;
    int y;
};
PlacePoint PlaceInArea(int position, int areaWidth, int areaHeight, int w, int h);
