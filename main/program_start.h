#pragma once
// How a command line becomes a process start: the program file, the command line handed to
// CreateProcessW and its working directory. A bare program name is taken from the main
// program's own folder.
#include "common/wchar16.h"

constexpr int kStartCap = 260;

struct StartCommand {
    WChar application[kStartCap]; // empty: CreateProcessW looks for the program itself
    WChar commandLine[kStartCap];
    WChar directory[kStartCap]; // empty: no working directory
};

// Whether `path` names an existing file (not a folder).
using FileExistsFn = bool (*)(void* context, const WChar* path);

// `programDir` is the main program's folder with its trailing separator. An unquoted program
// path may hold blanks: the program is the longest part of the text up to a blank (or the
// whole text) that is an existing file, or that file with ".exe" added; it is given as the
// application name and stands quoted in the command line, so no file at a shorter cut runs
// instead. Returns false when there is nothing to start, no such file exists or the result
// does not fit (only the argument and what follows a quoted program are cut to fit).
bool BuildStartCommand(const WChar* text, const WChar* argument, const WChar* programDir,
                       FileExistsFn exists, void* context, StartCommand* out);

// Places a w × h rectangle in a work area of the given size at position 1 … 9 (left/right/
// centre by top/centre/bottom); returns the top-left corner relative to the work area.
struct PlacePoint {
    int x;
    int y;
};
PlacePoint PlaceInArea(int position, int areaWidth, int areaHeight, int w, int h);
