#pragma once
// The Z-order search within a band: topmost windows form one band, the others another. The
// search walks the windows from the top and answers by its mode. Portable: no <windows.h>;
// window_commands_win.cpp enumerates the real windows.
#include <cstdint>

enum ZOrderMode {
    ZTop = 0,        // the first qualifying window: the top of the band
    ZBottom = 1,     // the last one: the bottom of the band
    ZBelow = 2,      // the one directly below the window (the window itself when it is last)
    ZAbove = 3,      // the one directly above the window (none when it is first)
    ZOwner = 4,      // a top-level window's owner, nothing for a child
    ZBelowChild = 5, // as ZBelow, for child windows only
};

// One window of the enumeration, as the search sees it.
struct ZCandidate {
    uintptr_t wnd;
    bool sameParent; // a child search: the candidate's parent is the window's parent
    bool topmost;
    bool matches; // has the required style bits and, when asked, a non-empty rectangle
};

struct ZOrderScan {
    uintptr_t target;
    int mode;
    bool topmostBand;
    bool seenTarget;
    uintptr_t first;
    uintptr_t last;
    uintptr_t previous; // the qualifying window before the target
    uintptr_t below;    // the qualifying window after the target
};

ZOrderScan ZOrderScanStart(uintptr_t target, int mode, bool targetTopmost);
// Takes the next window from the top; false when the enumeration can end.
bool ZOrderScanStep(ZOrderScan* scan, const ZCandidate& candidate);
// The answer of modes 0 to 3 and 5 (0 when nothing qualifies).
uintptr_t ZOrderScanResult(const ZOrderScan& scan);
