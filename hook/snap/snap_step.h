#pragma once
// The snap computation of one move or size step. Portable and allocation-free: the Win32 side
// (the temporary subclass procedure) reads the keys, the cursor and the area, calls SnapStep
// with the proposed rectangle of WM_MOVING or WM_SIZING and writes the answer back.
//
// At WM_ENTERSIZEMOVE: SnapMoveSizeWatched, SnapMergeFlags, SnapThreshold and
// SnapShouldPrepare in locals (a second window of the process must not disturb the session of
// the one being snapped); then WM_GETMINMAXINFO, SnapSessionBegin, the target collection of
// snap_targets.h into session.targets, and the subclass. Each WM_MOVING or WM_SIZING: SnapStep.
#include <cstdint>
#include "hook/snap/snap_targets.h"

// Step codes: the WMSZ_ edge of WM_SIZING (1-8); every WM_MOVING counts as 9.
constexpr uint32_t kSnapStepMove = 9;
// Sides reported by ApplySnapDeltas.
constexpr uint32_t kSnapSideLeft = 0x1;
constexpr uint32_t kSnapSideTop = 0x2;
constexpr uint32_t kSnapSideRight = 0x4;
constexpr uint32_t kSnapSideBottom = 0x8;

// Per side of the moving rectangle: for left and top the moving edge minus the candidate edge
// (to subtract), for right and bottom the candidate edge minus the moving edge (to add). Smaller
// absolute values are better; a delta is applied only strictly between -threshold and threshold.
struct SnapDeltas {
    int32_t left, top, right, bottom;
};

// ptMinTrackSize and ptMaxTrackSize of the window's MINMAXINFO; a member that is not positive
// sets no limit.
struct SnapTrack {
    SnapPoint minSize;
    SnapPoint maxSize;
};

// Improve the deltas with the visible edges of the targets: docking against them from outside,
// aligning with them from inside, and sliding along an edge that r touches (within tolerance,
// 1 for exact contact) until flush with its visible corner.
void DockOutside(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets, int32_t a);
void AlignInside(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets, int32_t t);
void AlignCorners(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets,
                  int32_t tolerance);
// Moves (step code 9) or resizes (1-8) r by the deltas that lie within the threshold and
// returns the sides applied (kSnapSide bits). track limits r's own width and height when an
// edge is snapped while sizing; a snapped edge never leaves r narrower than 1 pixel.
uint32_t ApplySnapDeltas(SnapRect* r, SnapDeltas* d, uint32_t stepCode, int32_t a,
                         const SnapTrack& track);

// WM_ENTERSIZEMOVE decisions.
// Whether the move or size is followed at all (Snap or one of the translucency and size-tip bits).
bool SnapMoveSizeWatched(uint32_t wndFlag);
// WndFlag with the per-window rule merged in: a matching rule decides Snap, SnapInside,
// MoveAlpha, SizeAlpha and NoSnapTarget.
uint32_t SnapMergeFlags(uint32_t wndFlag, bool ruleFound, uint32_t ruleFlags);
// The snap distance, from WndFlag itself (a rule does not change it).
int32_t SnapThreshold(uint32_t wndFlag);
// Whether snapping is prepared for a window with this style; otherSubclassed: a window of the
// process is being snapped already. The Win32 side then still needs WM_GETMINMAXINFO to answer.
bool SnapShouldPrepare(uint32_t merged, int32_t threshold, bool otherSubclassed, uint32_t style);

// Everything a move keeps between steps besides the window handle and procedure (which are the
// Win32 side's). One per process, in the hook's per-process data.
struct SnapSession {
    uint32_t flags;         // merged WndFlag
    int32_t threshold;      // snap distance a
    bool child;             // the area is the parent's client rectangle
    int32_t boundsMode;     // SnapBoundsMode of the moving window; 0 without SnapRgn
    SnapRect offsets;       // window rectangle minus snap bounds, per coordinate
    SnapTrack track;        // the window's tracking limits (window rectangle sizes)
    uint32_t stepCode;      // 0 until the first processed step
    SnapRect lastRect;      // the window rectangle at the start, or of the last size change
    SnapPoint cursorOffset; // cursor minus the window's top-left corner
    SnapTargetList targets; // filled by the collection right after SnapSessionBegin
};

// Starts a session for a window about to move or size. boundsMode and bounds: GetSnapBounds of
// the moving window when SnapRgn is set (ignored otherwise). Empties the target list.
void SnapSessionBegin(SnapSession* s, uint32_t merged, int32_t threshold, uint32_t style,
                      const SnapRect& windowRect, int boundsMode, const SnapRect& bounds,
                      const SnapTrack& track);

enum SnapStepKind { kSnapMoving = 0, kSnapSizing = 1 };

struct SnapStepInput {
    SnapStepKind kind;    // WM_MOVING or WM_SIZING
    uint32_t edge;        // wParam of WM_SIZING; not read for WM_MOVING
    SnapRect proposed;    // *(RECT*)lParam
    bool keyOverride;     // Shift or Ctrl held; when set nothing below is read
    SnapPoint cursor;     // GetCursorPos
    SnapPoint messagePos; // GetMessagePos as signed 16-bit x and y
    bool leftButton;      // VK_LBUTTON held
    // Top-level window: the monitor rectangle under the cursor, or (0, 0, SM_CXSCREEN,
    // SM_CYSCREEN) when the cursor is on no monitor. Child: the parent's client rectangle on the
    // screen.
    SnapRect area;
};

// The monitors of a move, read once at its start (and again when the display changes), so that a
// step does not ask the system which monitor the cursor is on.
constexpr int kSnapMonitorCap = 16;
struct SnapMonitors {
    SnapRect rect[kSnapMonitorCap]; // rcMonitor, in the system's order
    int count;                      // -1: not known (too many, or unreadable): ask each step
    SnapRect screen;                // (0, 0, SM_CXSCREEN, SM_CYSCREEN)
};
// The area of a top-level window's step for the cursor at p: the first monitor holding p (as
// MonitorFromPoint with MONITOR_DEFAULTTONULL finds it), or the screen when none does. False
// when the monitors are not known.
bool SnapMonitorArea(const SnapMonitors& m, SnapPoint p, SnapRect* out);

// One step. True: *out is the rectangle the window procedure must see (write it to lParam).
// False: the step passes unchanged.
bool SnapStep(SnapSession* s, const SnapStepInput& in, SnapRect* out);
