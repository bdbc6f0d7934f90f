#pragma once
// The scroll tip and the size tip: what the hooks' reports mean, the texts and where the
// scroll tip sits. Portable: no <windows.h>; the windows are made in tips_win.cpp.
#include <cstdint>

#include "common/wchar16.h"

// Bar types of a scroll report.
enum TipBar : unsigned {
    TipBarHorz = 0,
    TipBarVert = 1,
    TipBarControl = 2,
    TipBarTrackbar = 4,
};
// Report codes of a scroll report.
enum TipScrollCode : unsigned {
    TipScrollEnd = 4,      // the thumb was released
    TipScrollPosition = 5, // the thumb moved; lParam is the position
    TipScrollBegin = 15,   // a drag began; lParam is the bar's window
};

struct ScrollReport {
    unsigned code;
    unsigned bar;
};
// Bits 16-19 of the report's wParam carry the code, bits 24-27 the bar type.
constexpr ScrollReport DecodeScrollReport(uint64_t wParam) {
    return {static_cast<unsigned>((wParam >> 16) & 0xF),
            static_cast<unsigned>((wParam >> 24) & 0xF)};
}

// The range of the tracked bar; a page of 0 counts as 1. Not known when the bar could not be
// asked.
struct ScrollRange {
    int min;
    int max;
    int page;
    bool known;
};
// "%d/%d" with the last reachable position plus one when the range is known and starts at 0,
// else "%d" with the position alone. Returns the length.
int ScrollTipText(int position, const ScrollRange& range, WChar* out, int cap);

struct TipRect {
    int left;
    int top;
    int right;
    int bottom;
};
struct TipPoint {
    int x;
    int y;
};
// Where the tip's bottom-right corner starts for a bar of this type in the window rectangle:
// the middle of a horizontal bar, of a vertical bar (on the left with leftScrollBar), or the
// centre of a control.
TipPoint ScrollTipAnchor(unsigned bar, const TipRect& window, bool leftScrollBar, int vScrollWidth,
                         int hScrollHeight);
// The tip's new rectangle for a window size, keeping its bottom-right corner.
TipRect TipKeepingCorner(const TipRect& tip, int width, int height);

// "%d x %d" of a size report's packed size (width in bits 0-15, height in bits 16-31).
int SizeTipText(uint32_t packedSize, WChar* out, int cap);
// Whether a size report renews the text: with full-window drag only reports of an actual
// change (WM_WINDOWPOSCHANGED) do, otherwise every sizing step does too.
constexpr bool SizeTipRenews(bool positionChanged, bool fullWindowDrag) {
    return positionChanged || !fullWindowDrag;
}
