#include "main/report_check.h"

namespace {

// The message numbers are Windows' own; this file has no <windows.h>.
enum : uint32_t {
    kNotify = 0x004E,
    kNcActivate = 0x0086,
    kEnterSizeMove = 0x0231,
    kMouseWheel = 0x020A,
    kMouseHWheel = 0x020E,
    kNcMButtonDown = 0x00A7,
    kNcMButtonUp = 0x00A8,
    kNcMButtonDblClk = 0x00A9,
    kMButtonDown = 0x0207,
    kMButtonDblClk = 0x0209,
};

struct Row {
    ReportSource source;
    uint32_t code;
    uint32_t needs;
};

const Row kRows[] = {
    // The wheel volume, raising and translucency by the wheel.
    {RsGetMsg, kMouseWheel, NeedWheel},
    // Click-through, topmost, translucency and rolling by middle clicks on a frame; the mute
    // by Shift+middle click on the desktop.
    {RsGetMsg, kNcMButtonDown, NeedButton},
    {RsGetMsg, kNcMButtonDblClk, NeedButton},
    {RsGetMsg, kNcMButtonUp, NeedButton},
    {RsGetMsg, kMButtonDown, NeedButton},
    {RsGetMsg, kMButtonDblClk, NeedButton},
    // A move or size loop begins: it runs on the window in front.
    {RsCallWnd, kEnterSizeMove, NeedForeground},
    // The click-through window was activated.
    {RsCallWnd, kNcActivate, NeedForeground},
    // The desktop double click moved to a number of its own.
    {RsCallWnd, kNotify, NeverAct},
    // A wheel turn the mouse hook missed: the watchdog installs hooks again.
    {RsMouse, kMouseWheel, NeedWheel},
    {RsMouse, kMouseHWheel, NeedWheel},
    // Runs the user's command line.
    {RsDesktop, kNotify, NeedButton | NeedUnderCursor | NeedDesktopView},
};

bool Within(uint32_t postedAt, uint32_t inputAt) {
    // Input after the post (the user went on) counts as well.
    return static_cast<int32_t>(postedAt - inputAt) <= static_cast<int32_t>(kReportInputMs);
}

} // namespace

uint32_t ReportNeeds(ReportSource source, uint32_t code) {
    for (const Row& r : kRows)
        if (r.source == source && r.code == code) return r.needs;
    return source == RsDesktop ? NeverAct : NeedNothing;
}

bool ReportAgrees(uint32_t needs, const ReportFacts& f) {
    if (needs & NeverAct) return false;
    if (needs & (NeedWheel | NeedButton)) {
        if (!Within(f.postedAt, f.lastInput)) return false;
        // The program's own low-level hook knows the kind of the input.
        if (f.llRuns && (needs & NeedWheel) && !Within(f.postedAt, f.llWheelAt)) return false;
        if (f.llRuns && (needs & NeedButton) && !Within(f.postedAt, f.llButtonAt)) return false;
    }
    if ((needs & NeedForeground) && !f.namedForeground) return false;
    if ((needs & NeedUnderCursor) && !f.namedUnderCursor) return false;
    if ((needs & NeedDesktopView) && !f.namedDesktopView) return false;
    return true;
}
