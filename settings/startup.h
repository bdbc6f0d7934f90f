#pragma once
// Decisions of the settings program's start: the page or dialog the command line asks for,
// the name of its single-instance mutex, and the two-field texts of its string table.
// Portable: no <windows.h>.
#include <cstdint>

#include "common/wchar16.h"

constexpr int kPageCount = 7;
// The argument digit that opens the debug settings dialog instead of the frame.
constexpr int kDebugDialogDigit = 7;

struct StartRequest {
    bool debugDialog;
    int page; // 0 ... kPageCount - 1
};

// The argument of a whole command line: what follows the program's own name (a quoted or an
// unquoted first token) and the blanks after it.
const WChar* CommandArgument(const WChar* commandLine);
// Exactly one decimal digit: 7 the debug dialog, any other the start page (8 and 9 the last);
// anything else, or nothing, page 0.
StartRequest ParseStartRequest(const WChar* argument);
// A page index clamped into 0 ... count - 1 (0 for an empty table).
int ClampPage(int page, int count);

// " Warning  <desktop>": the desktop window handle as a signed 32-bit decimal. Returns the
// length, 0 when it does not fit.
int FormatSettingsMutexName(WChar* out, int cap, int32_t desktop);

// A string of two fields separated by a line feed ("face\nsize", "OK\nCancel"). A string that
// begins with a line feed, or has no line feed, is not used: false, and the defaults stay.
// Each field is copied cut to its capacity.
bool SplitTwoFields(const WChar* s, WChar* first, int firstCap, WChar* second, int secondCap);
// Splits `s` in place at each line feed into at most `max` pieces; returns how many.
int SplitLines(WChar* s, WChar** pieces, int max);
