#pragma once
// The Win32 side of the snap targets: which rectangle stands for a window (its window
// rectangle, trimmed by its window region, or the compositor's frame bounds), the monitors,
// and the enumeration that feeds the portable collection of hook/snap/snap_targets.h.
// Runs once at the start of a move or size, in the moving window's thread. No waits; the only
// allocations are one scratch GDI region per collection and, for a window whose region has
// more pieces than the collection takes, one heap block while that region is read.
#include <windows.h>

#include <cstdint>

#include "hook/snap/snap_step.h"
#include "hook/snap/snap_targets.h"

// Whether a window's per-window rule keeps it out of the targets (it still hides what lies
// below it). ctx is the caller's.
typedef bool (*SnapRuleExcludesFn)(HWND wnd, void* ctx);

// Fills list with the first kSnapTargetCap windows from the top of the Z order that the moving
// window may snap to: the other children of its parent for a child window, the other top-level
// windows otherwise. flags: the merged WndFlag. excludes may be null (no rules). Returns the
// count.
int CollectSnapTargets(SnapTargetList* list, uint32_t flags, HWND moving,
                       SnapRuleExcludesFn excludes, void* ctx);

// The window's snap bounds: 0 the window rectangle, 1 trimmed by the window region, 2 the
// compositor's frame bounds (only when useCompositor and the compositor renders the frame).
// 0 with *out untouched when the window rectangle cannot be read.
int GetSnapBounds(HWND wnd, RECT* out, BOOL useCompositor);
// The window region's bounding box on the screen and its type (2 simple, 3 complex); without a
// region the window rectangle and 1; 0 when neither can be had.
int GetWndRgnBounds(HWND wnd, RECT* out);
// The monitors for the steps of a move (hook/snap/snap_step.h); count -1 when they cannot all
// be read.
void ReadSnapMonitors(SnapMonitors* out);
// The monitor containing pt: rcMonitor (workArea 0) or rcWork. 0 when pt is on no monitor.
int GetMonitorRectFromPoint(RECT* out, POINT pt, BOOL workArea);
// DwmGetWindowAttribute bound at run time; 1 on S_OK.
int GetDwmWindowAttribute(HWND wnd, DWORD attribute, void* buf, DWORD size);

inline SnapRect SnapRectOf(const RECT& r) {
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top),
            static_cast<int32_t>(r.right), static_cast<int32_t>(r.bottom)};
}
inline RECT RectOfSnap(const SnapRect& r) {
    RECT w = {r.left, r.top, r.right, r.bottom};
    return w;
}
