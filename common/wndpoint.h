#pragma once
// The point search: which window under a screen point should get the mouse input. The walk
// and its stops are portable and run over a table of window queries; the Win32 side supplies
// the queries (wndutil.h), the host tests supply a tree of fake windows.
#include <cstdint>

// A window handle. On Windows this is exactly HWND (STRICT handles are `HWND__*`).
struct HWND__;
using KWnd = HWND__*;

struct KPoint {
    int32_t x, y;
};

struct KRect {
    int32_t left, top, right, bottom;
};

// Point-search filters.
constexpr uint32_t WFP_VISIBLE = 0x01;        // skip windows without WS_VISIBLE
constexpr uint32_t WFP_ENABLED = 0x02;        // skip windows with WS_DISABLED
constexpr uint32_t WFP_NOTRANSPARENT = 0x04;  // skip WS_EX_TRANSPARENT windows
constexpr uint32_t WFP_NOCLICKTHROUGH = 0x08; // skip WS_EX_TRANSPARENT | WS_EX_LAYERED windows
constexpr uint32_t WFP_NOHITTEST = 0x10;      // geometry alone decides, no WM_NCHITTEST

// Window styles the filters read (the values of the system's WS_ and WS_EX_ bits).
constexpr uint32_t KWS_CHILD = 0x40000000;
constexpr uint32_t KWS_VISIBLE = 0x10000000;
constexpr uint32_t KWS_DISABLED = 0x08000000;
constexpr uint32_t KWS_EX_TRANSPARENT = 0x20;
constexpr uint32_t KWS_EX_LAYERED = 0x80000;

// The record a search hands to its enumeration callback.
struct WndFromPointSearch {
    KWnd found;     // best match so far; the result
    KWnd scope;     // whose direct children are eligible; null among top-level windows
    KWnd skip;      // never matched (null: none)
    uint32_t flags; // WFP_ bits
    KPoint point;   // screen coordinates
};

// What the search asks about windows. Every query is cheap except hitTest, which is bounded
// by the hung-window time-out.
struct WndPointOps {
    uint32_t (*style)(KWnd w);
    uint32_t (*exStyle)(KWnd w);
    bool (*windowRect)(KWnd w, KRect* out);
    // Whether (x, y), relative to the window's top-left corner, lies in the window's region;
    // true for a window without a region.
    bool (*inRegion)(KWnd w, int32_t width, int32_t height, int32_t x, int32_t y);
    KWnd (*parent)(KWnd w);
    bool (*isChild)(KWnd ancestor, KWnd w);
    bool (*clientRectOnScreen)(KWnd w, KRect* out);
    // WM_NCHITTEST; false when the send failed or timed out.
    bool (*hitTest)(KWnd w, KPoint p, int32_t* answer);
    // Enumerations that call WndPointVisit for each window, descendants right behind their
    // parent and siblings from the top of the Z order down, until it returns 0.
    void (*enumChildren)(KWnd parent, WndFromPointSearch* s);
    void (*enumTopLevel)(WndFromPointSearch* s);
    KWnd (*windowFromPoint)(KPoint p);
};

// Half-open: left <= x < right and top <= y < bottom.
inline bool KRectHas(const KRect& r, KPoint p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// One step of the enumeration; nonzero means continue.
int WndPointVisit(KWnd w, WndFromPointSearch* s, const WndPointOps* ops);

// The searches over the queries (wndutil.h has their Win32 forms).
KWnd WndFromPointWith(KWnd parent, KPoint p, KWnd skip, uint32_t flags, const WndPointOps* ops);
KWnd RealWndFromPointWith(KPoint p, const WndPointOps* ops);
// The same from the window WindowFromPoint gave for p, for a caller that has it already.
KWnd RealWndBeneathWith(KWnd w, KPoint p, const WndPointOps* ops);
