#pragma once
// The edges a moving window may snap to: the other windows' snap bounds and how much of each
// of their four edges the user can see. Portable: the Win32 side enumerates the windows from
// the top of the Z order down, hands each one's facts to SnapJudgeWindow and SnapCollectWindow,
// and keeps nothing else. Everything here is allocation-free and works on caller storage.
#include <cstdint>

#include "common/config.h"

// Same layout as RECT (right and bottom exclusive) and POINT, so the Win32 side can copy them.
struct SnapRect {
    int32_t left, top, right, bottom;
};
struct SnapPoint {
    int32_t x, y;
};

// The system's style bits that snapping reads.
constexpr uint32_t kSnapWsChild = 0x40000000;
constexpr uint32_t kSnapWsDlgFrame = 0x00400000;
constexpr uint32_t kSnapWsThickFrame = 0x00040000;
constexpr uint32_t kSnapWsExLayered = 0x00080000;
constexpr uint32_t kSnapWsExTransparent = 0x00000020;

// Coordinates are kept within this bound so that no sum or difference of the snap arithmetic
// can overflow; real screens are many orders of magnitude smaller.
constexpr int32_t kSnapCoordLimit = 1 << 26;
int32_t SnapClampCoord(int32_t v);
SnapRect SnapClampRect(const SnapRect& r);
SnapPoint SnapClampPoint(SnapPoint p);

inline bool SnapRectEmpty(const SnapRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
// False when the intersection is empty (then *out is not written).
bool SnapIntersect(const SnapRect& a, const SnapRect& b, SnapRect* out);

// EdgeVisibility: one byte per edge, byte 0 top, 1 bottom, 2 left, 3 right. Bits 0-2 the start
// code (left end of a horizontal edge, top end of a vertical one), bit 3 the whole edge is
// hidden, bits 4-6 the end code. A code indexes the inset table of SnapInsets.
enum SnapEdge { kSnapEdgeTop = 0, kSnapEdgeBottom = 1, kSnapEdgeLeft = 2, kSnapEdgeRight = 3 };
constexpr uint32_t kSnapEdgeHidden = 0x08;
constexpr uint32_t kSnapAllEdgesHidden = 0x08080808;
inline uint32_t SnapEdgeByte(uint32_t vis, int edge) {
    return (vis >> (edge * 8)) & 0xFF;
}
inline int SnapStartCode(uint32_t byte) {
    return static_cast<int>(byte & 7);
}
inline int SnapEndCode(uint32_t byte) {
    return static_cast<int>((byte >> 4) & 7);
}

// The inset of each code for rectangle r and threshold a: -a, +a, then a quarter, a half and
// three quarters of the width (codes 2-4) and of the height (codes 5-7). The usable part of an
// edge runs from its start plus the start inset to its end minus the end inset.
void SnapInsets(const SnapRect& r, int32_t a, int32_t out[8]);

// The first windows from the top of the Z order that qualify, with their snap bounds and
// EdgeVisibility words (parallel arrays).
constexpr int kSnapTargetCap = 32;
struct SnapTargetList {
    SnapRect rect[kSnapTargetCap];
    uint32_t vis[kSnapTargetCap];
    int count;
};

// The free area, the part of the screen where an edge can still be seen: a set of rectangles in
// caller storage (they may overlap; the set is their union). The union of the monitors, or the
// parent's client rectangle, minus the shapes of the windows seen so far.
struct SnapArea {
    SnapRect* rects;
    int count;
    int cap;
};
constexpr int kSnapAreaCapDefault = 512; // 8 KiB of rectangles covers any real desktop
void SnapAreaInit(SnapArea* area, SnapRect* storage, int cap);
// False when the storage is full; the area is then unchanged.
bool SnapAreaAdd(SnapArea* area, const SnapRect& r);
// Removes r. False when the pieces would not fit; the area is then unchanged, so the edges
// below r stay visible (the harmless direction).
bool SnapAreaSubtract(SnapArea* area, const SnapRect& r);
// Whether any part of r lies in the area (RectInRegion), whether p does (PtInRegion).
bool SnapAreaHitsRect(const SnapArea* area, const SnapRect& r);
bool SnapAreaHasPoint(const SnapArea* area, SnapPoint p);

// The EdgeVisibility word of r against the free area (at most 16 rectangle and 4 point probes).
uint32_t SnapEdgeVisibility(const SnapRect& r, const SnapArea* freeArea);

// A window region's rectangles (as the system lists them: bands from the top, pieces of one
// band sharing top and bottom) reduced to at most cap rectangles for the collection. A region
// that fits is kept as it is; a larger one (a round window has a band per few rows) keeps the
// widest piece of each band and merges runs of touching bands into the span they all share.
// Every rectangle written lies inside the region, so what the reduction loses counts as not
// covering: edges there stay visible, never the reverse. rects is used as scratch. Returns the
// count.
int SnapShapeReduce(SnapRect* rects, int n, SnapRect* out, int cap);

// Snap bounds: which rectangle stands for a window. Modes as GetSnapBounds reports them.
enum SnapBoundsMode { kSnapBoundsWindow = 0, kSnapBoundsRegion = 1, kSnapBoundsFrame = 2 };
// The compositor path, taken when the compositor renders the window's frame (the attribute
// DWMWA_NCRENDERING_ENABLED is true): frameOk says whether DWMWA_EXTENDED_FRAME_BOUNDS could be
// read. The window region is then not consulted. The frame is kept inside the window rectangle.
int SnapBoundsFromFrame(const SnapRect& windowRect, bool frameOk, const SnapRect& frame,
                        SnapRect* out);
// The region path: rgnType is what GetWndRgnBounds returned (0 failure, 1 no region and box is
// the window rectangle, 2 simple, 3 complex), box the region's bounding box on the screen.
int SnapBoundsFromRegion(const SnapRect& windowRect, int rgnType, const SnapRect& box,
                         SnapRect* out);

// What the Win32 side knows about one enumerated window. When visible is false nothing else is
// read, so the rule lookup may be skipped for invisible windows.
struct SnapWindowFacts {
    bool visible;        // IsWindowVisible
    bool isMoving;       // it is the moving window
    bool otherParent;    // among children: its GetParent is not the moving window's parent
    SnapRect windowRect; // GetWindowRect
    uint32_t exStyle;    // GWL_EXSTYLE; read only when SnapNeedsExStyle
    bool ruleExcludes;   // its per-window rule carries NoSnapTarget
};

enum SnapVerdict {
    kSnapStop = 0,     // the list is full: end the enumeration
    kSnapSkip = 1,     // not a target and hides nothing: continue
    kSnapTake = 2,     // a target: gather its bounds (and shape) and call SnapCollectWindow
    kSnapHideOnly = 3, // no target, but it covers what lies below: call SnapCollectWindow
};

struct SnapCollect {
    SnapTargetList* list;
    SnapArea* freeArea; // null: no occlusion, every edge counts as visible
    uint32_t flags;     // merged WndFlag of the moving window
};
// freeArea: null with SnapHide or when it could not be had; otherwise already holding the union
// of the monitor rectangles (top-level window) or the parent's client rectangle on the screen.
void SnapCollectBegin(SnapCollect* c, SnapTargetList* list, uint32_t flags, SnapArea* freeArea);
int SnapJudgeWindow(const SnapCollect* c, const SnapWindowFacts& f);
// Exact shortcuts of the walk. Snap bounds and shapes lie inside the window rectangle, so a
// window whose rectangle lies wholly outside the free area changes nothing, whatever its
// verdict: the Win32 side skips it once its rectangle is known, before any other read. Once the
// list is full or the free area is empty, no later window changes anything: the walk ends.
bool SnapWindowUnseen(const SnapCollect* c, const SnapRect& windowRect);
// Whether the extended style decides anything (click-through and layered windows with
// NoSnapLay); otherwise it need not be read.
bool SnapNeedsExStyle(uint32_t flags);
bool SnapCollectFinished(const SnapCollect* c);
// Whether the snap bounds come from GetSnapBounds (else the window rectangle), and whether the
// compositor may be asked.
bool SnapWantsBounds(uint32_t flags);
bool SnapBoundsUseCompositor(uint32_t flags);
// Whether the window's shape is needed (it hides something): the Win32 side then reads the
// window region (GetWindowRgn and GetRegionData) for SnapCollectWindow.
bool SnapNeedsShape(const SnapCollect* c, const SnapWindowFacts& f);
// One judged window (verdict kSnapTake or kSnapHideOnly). bounds: its snap bounds. shape: the
// rectangles of its window region relative to its window's top-left corner, or null (count 0)
// when it has none, which stands for the snap bounds (a region too complex for the caller's
// buffer may be passed as its bounding box); only its part inside the window rectangle hides
// anything. Returns whether to continue.
bool SnapCollectWindow(SnapCollect* c, int verdict, const SnapWindowFacts& f,
                       const SnapRect& bounds, const SnapRect* shape, int shapeCount);
