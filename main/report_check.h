#pragma once
// Whether a report of the hooks agrees with what the main program sees itself. The hooks'
// reports are let through the privilege filter for lower-integrity programs, and any program of
// the user can post them: one is acted on only when real input of its kind came a moment
// before it was posted and the window it names is where the report says. Reports that only
// show something (tips, the about window's report lines) need nothing.
#include <cstdint>

// Where the report came from.
enum ReportSource : uint8_t {
    RsGetMsg,  // the message hook
    RsCallWnd, // the call-window hook
    RsMouse,   // the mouse hook
    RsDesktop, // the call-window hook's desktop double click, under its own number
};

enum ReportNeed : uint32_t {
    NeedNothing = 0,
    NeedWheel = 0x1,        // a wheel turn just before
    NeedButton = 0x2,       // a mouse button just before
    NeedForeground = 0x4,   // the named window is (in) the foreground window
    NeedUnderCursor = 0x8,  // the named window is (or holds) the window under the cursor
    NeedDesktopView = 0x10, // the named window is the desktop's file view
    NeverAct = 0x20,        // a report nobody sends any more
};

// A turn or button counts for a report posted this long (ms) after it; a double click's second
// press comes up to the double-click time after the first.
constexpr uint32_t kReportInputMs = 1000;

// What a report of `source` with `code` (the low word of its wParam) needs.
uint32_t ReportNeeds(ReportSource source, uint32_t code);

struct ReportFacts {
    uint32_t postedAt;   // message time of the report
    uint32_t lastInput;  // the system's last input event (any kind)
    bool llRuns;         // the program's own low-level mouse hook runs: the two below count
    uint32_t llWheelAt;  // its last wheel turn
    uint32_t llButtonAt; // its last button press or release
    bool namedForeground;
    bool namedUnderCursor;
    bool namedDesktopView;
};

// Whether the facts satisfy the needs.
bool ReportAgrees(uint32_t needs, const ReportFacts& f);
