#include "hook/snap/snap_targets.h"

int32_t SnapClampCoord(int32_t v) {
    if (v > kSnapCoordLimit) return kSnapCoordLimit;
    if (v < -kSnapCoordLimit) return -kSnapCoordLimit;
    return v;
}

SnapRect SnapClampRect(const SnapRect& r) {
    return {SnapClampCoord(r.left), SnapClampCoord(r.top), SnapClampCoord(r.right),
            SnapClampCoord(r.bottom)};
}

SnapPoint SnapClampPoint(SnapPoint p) {
    return {SnapClampCoord(p.x), SnapClampCoord(p.y)};
}

static int32_t Max32(int32_t a, int32_t b) {
    return a > b ? a : b;
}
static int32_t Min32(int32_t a, int32_t b) {
    return a < b ? a : b;
}

bool SnapIntersect(const SnapRect& a, const SnapRect& b, SnapRect* out) {
    SnapRect r{Max32(a.left, b.left), Max32(a.top, b.top), Min32(a.right, b.right),
               Min32(a.bottom, b.bottom)};
    if (SnapRectEmpty(r)) return false;
    *out = r;
    return true;
}

static bool Overlaps(const SnapRect& a, const SnapRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void SnapInsets(const SnapRect& r, int32_t a, int32_t out[8]) {
    // Arithmetic shifts, so an inverted rectangle rounds the same way as a normal one.
    const int32_t hw = (r.right - r.left) >> 1;
    const int32_t hh = (r.bottom - r.top) >> 1;
    out[0] = -a;
    out[1] = a;
    out[2] = hw >> 1;
    out[3] = hw;
    out[4] = hw + (hw >> 1);
    out[5] = hh >> 1;
    out[6] = hh;
    out[7] = hh + (hh >> 1);
}

void SnapAreaInit(SnapArea* area, SnapRect* storage, int cap) {
    area->rects = storage;
    area->count = 0;
    area->cap = storage ? cap : 0;
}

bool SnapAreaAdd(SnapArea* area, const SnapRect& r) {
    if (SnapRectEmpty(r)) return true;
    if (area->count >= area->cap) return false;
    area->rects[area->count++] = r;
    return true;
}

// The pieces of a that lie outside s (a and s overlap): bands above and below s, then the
// parts left and right of s in the band they share. Returns how many were written.
static int CutPieces(const SnapRect& a, const SnapRect& s, SnapRect* out) {
    int n = 0;
    if (a.top < s.top) out[n++] = {a.left, a.top, a.right, s.top};
    if (s.bottom < a.bottom) out[n++] = {a.left, s.bottom, a.right, a.bottom};
    const int32_t y0 = Max32(a.top, s.top);
    const int32_t y1 = Min32(a.bottom, s.bottom);
    if (a.left < s.left) out[n++] = {a.left, y0, s.left, y1};
    if (s.right < a.right) out[n++] = {s.right, y0, a.right, y1};
    return n;
}

bool SnapAreaSubtract(SnapArea* area, const SnapRect& s) {
    if (SnapRectEmpty(s)) return true;
    const int n = area->count;
    int grow = 0;
    SnapRect pieces[4];
    for (int i = 0; i < n; ++i) {
        if (!Overlaps(area->rects[i], s)) continue;
        const int k = CutPieces(area->rects[i], s, pieces);
        if (k > 1) grow += k - 1;
    }
    if (grow > area->cap - n) return false;
    // The first piece takes the old slot, the others go to the end; they lie outside s, so the
    // loop does not need to see them again. Slots left without a piece are compacted away.
    int end = n;
    bool holes = false;
    for (int i = 0; i < n; ++i) {
        if (!Overlaps(area->rects[i], s)) continue;
        const int k = CutPieces(area->rects[i], s, pieces);
        if (k == 0) {
            area->rects[i] = {0, 0, 0, 0};
            holes = true;
            continue;
        }
        area->rects[i] = pieces[0];
        for (int j = 1; j < k; ++j)
            area->rects[end++] = pieces[j];
    }
    area->count = end;
    if (holes) {
        int w = 0;
        for (int i = 0; i < end; ++i) {
            if (!SnapRectEmpty(area->rects[i])) area->rects[w++] = area->rects[i];
        }
        area->count = w;
    }
    return true;
}

bool SnapAreaHitsRect(const SnapArea* area, const SnapRect& r) {
    if (SnapRectEmpty(r)) return false;
    for (int i = 0; i < area->count; ++i) {
        if (Overlaps(area->rects[i], r)) return true;
    }
    return false;
}

bool SnapAreaHasPoint(const SnapArea* area, SnapPoint p) {
    for (int i = 0; i < area->count; ++i) {
        const SnapRect& r = area->rects[i];
        if (r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom) return true;
    }
    return false;
}

// One edge byte from the visibility of its four quarters (seen from its start) and of its two
// corner points. Vertical edges use the codes 5-7 where horizontal ones use 2-4.
static uint32_t EdgeByte(const bool v[4], bool startCorner, bool endCorner, bool vertical) {
    if (!v[0] && !v[1] && !v[2] && !v[3]) return kSnapEdgeHidden;
    const uint32_t b = vertical ? 5 : 2;
    uint32_t start;
    if (!v[0] && !v[1] && !v[2])
        start = b + 2; // only the last quarter
    else if (v[0])
        start = startCorner ? 0 : 1;
    else if (v[1])
        start = b;
    else
        start = b + 1;
    uint32_t end;
    if (!v[1] && !v[2] && !v[3])
        end = b + 2; // only the first quarter
    else if (v[1] && !v[2] && !v[3])
        end = b + 1;
    else if (v[2] && !v[3])
        end = b;
    else
        end = endCorner ? 0 : 1;
    return start | (end << 4);
}

// Quarters of the one-pixel row [y, y + 1) from left to right.
static void RowQuarters(const SnapArea* f, int32_t y, int32_t left, int32_t right, bool v[4]) {
    const int32_t mid = (left + right) >> 1;
    const int32_t q1 = (left + mid) >> 1;
    const int32_t q3 = (mid + right) >> 1;
    const int32_t xs[5] = {left, q1, mid, q3, right};
    for (int i = 0; i < 4; ++i)
        v[i] = SnapAreaHitsRect(f, {xs[i], y, xs[i + 1], y + 1});
}

static void ColumnQuarters(const SnapArea* f, int32_t x, int32_t top, int32_t bottom, bool v[4]) {
    const int32_t mid = (top + bottom) >> 1;
    const int32_t q1 = (top + mid) >> 1;
    const int32_t q3 = (mid + bottom) >> 1;
    const int32_t ys[5] = {top, q1, mid, q3, bottom};
    for (int i = 0; i < 4; ++i)
        v[i] = SnapAreaHitsRect(f, {x, ys[i], x + 1, ys[i + 1]});
}

uint32_t SnapEdgeVisibility(const SnapRect& r, const SnapArea* f) {
    if (!f) return 0;
    bool v[4];
    // Horizontal edges probe their corner points, and only when the code depends on them.
    RowQuarters(f, r.top, r.left, r.right, v);
    const uint32_t top = EdgeByte(v, v[0] && SnapAreaHasPoint(f, {r.left, r.top}),
                                  v[3] && SnapAreaHasPoint(f, {r.right - 1, r.top}), false);
    RowQuarters(f, r.bottom - 1, r.left, r.right, v);
    const uint32_t bottom =
        EdgeByte(v, v[0] && SnapAreaHasPoint(f, {r.left, r.bottom - 1}),
                 v[3] && SnapAreaHasPoint(f, {r.right - 1, r.bottom - 1}), false);
    // Vertical edges share the corners: a corner is visible when the horizontal edge ending there
    // has code 0 at that end (and is not hidden).
    ColumnQuarters(f, r.left, r.top, r.bottom, v);
    const uint32_t left = EdgeByte(v, (top & 0x0F) == 0, (bottom & 0x0F) == 0, true);
    ColumnQuarters(f, r.right - 1, r.top, r.bottom, v);
    const uint32_t right = EdgeByte(v, (top & 0x78) == 0, (bottom & 0x78) == 0, true);
    return top | (bottom << 8) | (left << 16) | (right << 24);
}

// Merges runs of up to `group` touching bands into the span they share; false when more than
// cap rectangles would come out (the first cap are written then).
static bool MergeBands(const SnapRect* bands, int nb, int group, SnapRect* out, int cap,
                       int* count) {
    int n = 0;
    for (int i = 0; i < nb;) {
        SnapRect m = bands[i];
        int k = 1;
        while (i + k < nb && k < group) {
            const SnapRect& b = bands[i + k];
            const int32_t left = Max32(m.left, b.left);
            const int32_t right = Min32(m.right, b.right);
            if (b.top != m.bottom || right <= left) break;
            m = {left, m.top, right, b.bottom};
            ++k;
        }
        if (n == cap) {
            *count = n;
            return false;
        }
        out[n++] = m;
        i += k;
    }
    *count = n;
    return true;
}

int SnapShapeReduce(SnapRect* rects, int n, SnapRect* out, int cap) {
    if (!rects || !out || n <= 0 || cap <= 0) return 0;
    // Empty pieces dropped, in place.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (!SnapRectEmpty(rects[i])) rects[kept++] = rects[i];
    if (kept <= cap) {
        for (int i = 0; i < kept; ++i)
            out[i] = rects[i];
        return kept;
    }
    // The widest piece of each band, in place (a band never needs more room than its pieces).
    int nb = 0;
    for (int i = 0; i < kept;) {
        SnapRect widest = rects[i];
        int j = i + 1;
        for (; j < kept && rects[j].top == rects[i].top && rects[j].bottom == rects[i].bottom;
             ++j) {
            if (static_cast<int64_t>(rects[j].right) - rects[j].left >
                static_cast<int64_t>(widest.right) - widest.left)
                widest = rects[j];
        }
        rects[nb++] = widest;
        i = j;
    }
    // Runs of touching bands, as short as will fit.
    int count = 0;
    for (int64_t group = (nb + cap - 1) / cap; group <= nb; group *= 2) {
        if (MergeBands(rects, nb, static_cast<int>(group), out, cap, &count)) return count;
    }
    // Gaps and disjoint spans keep more pieces apart than fit: the first cap runs stand.
    MergeBands(rects, nb, nb, out, cap, &count);
    return count;
}

static bool RectsEqual(const SnapRect& a, const SnapRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int SnapBoundsFromFrame(const SnapRect& windowRect, bool frameOk, const SnapRect& frame,
                        SnapRect* out) {
    // The visible frame lies inside the window rectangle; kept there, so that a window whose
    // rectangle nothing of the free area reaches is known to change nothing.
    SnapRect inside;
    if (frameOk && !RectsEqual(frame, windowRect) &&
        SnapIntersect(SnapClampRect(frame), SnapClampRect(windowRect), &inside)) {
        *out = inside;
        return kSnapBoundsFrame;
    }
    *out = windowRect;
    return kSnapBoundsWindow;
}

int SnapBoundsFromRegion(const SnapRect& windowRect, int rgnType, const SnapRect& box,
                         SnapRect* out) {
    if (rgnType != 0 && SnapIntersect(windowRect, SnapClampRect(box), out))
        return kSnapBoundsRegion;
    *out = windowRect;
    return kSnapBoundsWindow;
}

void SnapCollectBegin(SnapCollect* c, SnapTargetList* list, uint32_t flags, SnapArea* freeArea) {
    c->list = list;
    c->freeArea = (flags & SnapHide) ? nullptr : freeArea;
    c->flags = flags;
    list->count = 0;
}

static bool IsClickThrough(uint32_t exStyle) {
    const uint32_t both = kSnapWsExLayered | kSnapWsExTransparent;
    return (exStyle & both) == both;
}

int SnapJudgeWindow(const SnapCollect* c, const SnapWindowFacts& f) {
    if (c->list->count >= kSnapTargetCap) return kSnapStop;
    if (!f.visible || f.isMoving || f.otherParent) return kSnapSkip;
    if (SnapRectEmpty(f.windowRect)) return kSnapSkip;
    if ((c->flags & NoSnapLay) && IsClickThrough(f.exStyle)) return kSnapSkip;
    // Excluded by its rule, but the user still sees it and not what it covers.
    if (f.ruleExcludes) return kSnapHideOnly;
    return kSnapTake;
}

bool SnapCollectFinished(const SnapCollect* c) {
    return c->list->count >= kSnapTargetCap || (c->freeArea && c->freeArea->count == 0);
}

bool SnapWindowUnseen(const SnapCollect* c, const SnapRect& windowRect) {
    return c->freeArea && !SnapAreaHitsRect(c->freeArea, SnapClampRect(windowRect));
}

bool SnapNeedsExStyle(uint32_t flags) {
    return (flags & NoSnapLay) != 0;
}

bool SnapWantsBounds(uint32_t flags) {
    return (flags & SnapRgn) != 0;
}

bool SnapBoundsUseCompositor(uint32_t flags) {
    return (flags & NoSnapDWM) == 0;
}

bool SnapNeedsShape(const SnapCollect* c, const SnapWindowFacts& f) {
    if (!c->freeArea) return false;
    return !((c->flags & NoSnapLay) && (f.exStyle & kSnapWsExLayered));
}

bool SnapCollectWindow(SnapCollect* c, int verdict, const SnapWindowFacts& f,
                       const SnapRect& bounds, const SnapRect* shape, int shapeCount) {
    SnapTargetList* list = c->list;
    if (list->count >= kSnapTargetCap) return false;
    if (verdict != kSnapTake && verdict != kSnapHideOnly) return true;
    const SnapRect b = SnapClampRect(bounds);
    uint32_t vis = 0;
    if (c->freeArea) {
        if (verdict == kSnapTake) vis = SnapEdgeVisibility(b, c->freeArea);
        if (SnapNeedsShape(c, f)) {
            if (shape && shapeCount > 0) {
                // The system shows no part of a window outside its rectangle, whatever its
                // region holds.
                const SnapRect w = SnapClampRect(f.windowRect);
                for (int i = 0; i < shapeCount; ++i) {
                    const SnapRect p = SnapClampRect(shape[i]);
                    SnapRect piece;
                    if (SnapIntersect(
                            {SnapClampCoord(p.left + w.left), SnapClampCoord(p.top + w.top),
                             SnapClampCoord(p.right + w.left), SnapClampCoord(p.bottom + w.top)},
                            w, &piece))
                        SnapAreaSubtract(c->freeArea, piece);
                }
            } else {
                SnapAreaSubtract(c->freeArea, b);
            }
        }
        if ((vis & kSnapAllEdgesHidden) == kSnapAllEdgesHidden) return true;
    }
    if (verdict != kSnapTake) return true;
    list->rect[list->count] = b;
    list->vis[list->count] = vis;
    ++list->count;
    return list->count < kSnapTargetCap;
}
