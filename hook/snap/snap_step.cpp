/*
 * Computes where a window's rectangle should land during one step of a move or resize so that its
 * edges meet nearby edges. SnapSessionBegin fixes the flags, distance, offsets and size limits.
 * SnapStep then converts each proposal to snap bounds, measures the distance to the area, lets the
 * target passes shorten those distances and applies the ones under the threshold. A second round
 * slides the result to a corner it now touches. The session must be begun and its targets
 * collected before the first step, since later steps build on the step code, size and cursor
 * offset kept there.
 */
#include "hook/snap/snap_step.h"

// Coordinates are clamped on the way in (kSnapCoordLimit), so these never overflow.
static int32_t Abs32(int32_t v) {
    return v < 0 ? -v : v;
}
// Both ends are exclusive: with a = 10, distances from -9 to 9 pass and 10 does not. With a = 0
// nothing passes, not even 0.
static bool Within(int32_t v, int32_t a) {
    return -a < v && v < a;
}
// Compares magnitudes but stores the signed value. A tie keeps the earlier candidate, so the order
// in which candidates are offered decides between equal distances.
static void Better(int32_t* delta, int32_t candidate) {
    if (Abs32(candidate) < Abs32(*delta)) *delta = candidate;
}

static bool Visible(uint32_t byte) {
    return (byte & kSnapEdgeHidden) == 0;
}

// Whether the span [lo, hi) overlaps the usable part of the target edge [from, to).
static bool SpanMeets(int32_t lo, int32_t hi, int32_t from, int32_t to, const int32_t* in,
                      uint32_t byte) {
    // Each end of the edge is moved inward by the inset its code selects, and a negative inset
    // lengthens the edge. For an edge from 100 to 300 with insets of -10 at both ends, the usable
    // part is 90 to 310: a span starting at 309 meets it, one starting at 310 does not.
    return from + in[SnapStartCode(byte)] < hi && lo < to - in[SnapEndCode(byte)];
}

// Offers, for every visible edge of every target that the rectangle's span meets, the distance
// to that edge: outside, the opposite side of the rectangle docks against it; inside, the same
// side aligns with it.
static void SnapToEdges(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets, int32_t a,
                        bool inside) {
    for (int i = 0; i < targets.count; ++i) {
        const SnapRect& t = targets.rect[i];
        const uint32_t vis = targets.vis[i];
        int32_t in[8];
        // The insets depend on this target's size as well as on a, so they are computed anew for
        // each target.
        SnapInsets(t, a, in);
        // Top and bottom edges run along x, so the horizontal span must meet them, although the
        // delta they offer is vertical. Docking outside a top edge at 200 with r.bottom at 195
        // offers 5 for d->bottom, the amount to add.
        uint32_t e = SnapEdgeByte(vis, kSnapEdgeTop);
        if (Visible(e) && SpanMeets(r.left, r.right, t.left, t.right, in, e))
            Better(inside ? &d->top : &d->bottom, inside ? r.top - t.top : t.top - r.bottom);
        e = SnapEdgeByte(vis, kSnapEdgeBottom);
        if (Visible(e) && SpanMeets(r.left, r.right, t.left, t.right, in, e))
            Better(inside ? &d->bottom : &d->top, inside ? t.bottom - r.bottom : r.top - t.bottom);
        e = SnapEdgeByte(vis, kSnapEdgeLeft);
        if (Visible(e) && SpanMeets(r.top, r.bottom, t.top, t.bottom, in, e))
            Better(inside ? &d->left : &d->right, inside ? r.left - t.left : t.left - r.right);
        e = SnapEdgeByte(vis, kSnapEdgeRight);
        if (Visible(e) && SpanMeets(r.top, r.bottom, t.top, t.bottom, in, e))
            Better(inside ? &d->right : &d->left, inside ? t.right - r.right : r.left - t.right);
    }
}

void DockOutside(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets, int32_t a) {
    SnapToEdges(d, r, targets, a, false);
}

void AlignInside(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets, int32_t th) {
    SnapToEdges(d, r, targets, th, true);
}

void AlignCorners(SnapDeltas* d, const SnapRect& r, const SnapTargetList& targets,
                  int32_t tolerance) {
    for (int i = 0; i < targets.count; ++i) {
        const SnapRect& t = targets.rect[i];
        const uint32_t vis = targets.vis[i];
        const uint32_t top = SnapEdgeByte(vis, kSnapEdgeTop);
        const uint32_t bottom = SnapEdgeByte(vis, kSnapEdgeBottom);
        const uint32_t left = SnapEdgeByte(vis, kSnapEdgeLeft);
        const uint32_t right = SnapEdgeByte(vis, kSnapEdgeRight);
        // Touching a horizontal edge: slide along x to its visible corners.
        const uint32_t h[2] = {top, bottom};
        // Only the distance across the edge is tested here, not whether the spans overlap. With
        // tolerance 1 the difference must be exactly 0.
        const bool hTouch[2] = {Abs32(r.bottom - t.top) < tolerance,
                                Abs32(r.top - t.bottom) < tolerance};
        for (int k = 0; k < 2; ++k) {
            if (!Visible(h[k]) || !hTouch[k]) continue;
            // Only an end with code 0 counts as a corner to slide to. The distance is offered
            // without a limit; ApplySnapDeltas later rejects it if it reaches the threshold.
            if (SnapStartCode(h[k]) == 0) Better(&d->left, r.left - t.left);
            if (SnapEndCode(h[k]) == 0) Better(&d->right, t.right - r.right);
        }
        const uint32_t v[2] = {left, right};
        const bool vTouch[2] = {Abs32(r.right - t.left) < tolerance,
                                Abs32(r.left - t.right) < tolerance};
        for (int k = 0; k < 2; ++k) {
            if (!Visible(v[k]) || !vTouch[k]) continue;
            if (SnapStartCode(v[k]) == 0) Better(&d->top, r.top - t.top);
            if (SnapEndCode(v[k]) == 0) Better(&d->bottom, t.bottom - r.bottom);
        }
    }
}

// Keeps the extent [lo, hi) of a snapped edge within the limits, moving the snapped end.
static int32_t LimitFrom(int32_t fixed, int32_t moved, int32_t minSize, int32_t maxSize,
                         bool movedIsLow) {
    // The size is never allowed below 1, even without a minimum. Example: the right side is fixed
    // at 500, the left would snap to 480 and the minimum is 50. The size of 20 becomes 50, so the
    // left side stops at 450.
    const int32_t lo = minSize > 1 ? minSize : 1;
    const int32_t size = movedIsLow ? fixed - moved : moved - fixed;
    int32_t want = size;
    if (size < lo)
        want = lo;
    else if (maxSize > 0 && size > maxSize)
        want = maxSize;
    return movedIsLow ? fixed - want : fixed + want;
}

uint32_t ApplySnapDeltas(SnapRect* r, SnapDeltas* d, uint32_t stepCode, int32_t a,
                         const SnapTrack& track) {
    uint32_t sides = 0;
    if (stepCode == kSnapStepMove) {
        // If left is in range but not strictly nearer than right, then right is in range too, so
        // the else branch takes it and a tie goes to the right.
        if (Within(d->left, a) && Abs32(d->left) < Abs32(d->right)) {
            r->left -= d->left;
            r->right -= d->left;
            // The rectangle has moved, so the opposite distance must follow or the second round
            // would use a stale value. With left = 4 and right = 30, the window shifts 4 to the
            // left and right becomes 34.
            d->right += d->left;
            // Zero marks the side as placed. Better needs a strictly smaller magnitude, so the
            // corner pass cannot replace it, and a second application moves the axis by 0.
            d->left = 0;
            sides |= kSnapSideLeft;
        } else if (Within(d->right, a)) {
            r->left += d->right;
            r->right += d->right;
            d->left += d->right;
            d->right = 0;
            sides |= kSnapSideRight;
        }
        if (Within(d->top, a) && Abs32(d->top) < Abs32(d->bottom)) {
            r->top -= d->top;
            r->bottom -= d->top;
            d->bottom += d->top;
            d->top = 0;
            sides |= kSnapSideTop;
        } else if (Within(d->bottom, a)) {
            r->top += d->bottom;
            r->bottom += d->bottom;
            d->top += d->bottom;
            d->bottom = 0;
            sides |= kSnapSideBottom;
        }
        return sides;
    }
    // Any other code leaves both the rectangle and the deltas untouched.
    if (stepCode < 1 || stepCode > 8) return 0;
    // A side already in contact counts, so that the corner pass still runs.
    if (d->left == 0 || d->top == 0 || d->right == 0 || d->bottom == 0) sides = kSnapSideLeft;
    // Codes 4, 5, 7 and 8 are corners and set one flag on each axis: 4 drags left and top, 8 drags
    // right and bottom.
    const bool dragLeft = stepCode == 1 || stepCode == 4 || stepCode == 7;
    const bool dragRight = stepCode == 2 || stepCode == 5 || stepCode == 8;
    const bool dragTop = stepCode >= 3 && stepCode <= 5;
    const bool dragBottom = stepCode >= 6 && stepCode <= 8;
    // Only the dragged side moves, so the opposite delta stays valid and needs no correction,
    // unlike in a move.
    if (dragLeft && Within(d->left, a)) {
        r->left = LimitFrom(r->right, r->left - d->left, track.minSize.x, track.maxSize.x, true);
        d->left = 0;
        sides |= kSnapSideLeft;
    } else if (dragRight && Within(d->right, a)) {
        r->right = LimitFrom(r->left, r->right + d->right, track.minSize.x, track.maxSize.x, false);
        d->right = 0;
        sides |= kSnapSideRight;
    }
    if (dragTop && Within(d->top, a)) {
        r->top = LimitFrom(r->bottom, r->top - d->top, track.minSize.y, track.maxSize.y, true);
        d->top = 0;
        sides |= kSnapSideTop;
    } else if (dragBottom && Within(d->bottom, a)) {
        r->bottom =
            LimitFrom(r->top, r->bottom + d->bottom, track.minSize.y, track.maxSize.y, false);
        d->bottom = 0;
        sides |= kSnapSideBottom;
    }
    // In a resize the left bit may merely stand for contact on some side, so callers should test
    // the result for nonzero rather than read that bit as the side that moved.
    return sides;
}

bool SnapMoveSizeWatched(uint32_t wndFlag) {
    return (wndFlag & (Snap | MoveAlpha | SizeAlpha | SizeTip)) != 0;
}

uint32_t SnapMergeFlags(uint32_t wndFlag, bool ruleFound, uint32_t ruleFlags) {
    constexpr uint32_t kRuleBits = Snap | SnapInside | MoveAlpha | SizeAlpha | NoSnapTarget;
    if (!ruleFound) return wndFlag;
    // The rule replaces these bits in both directions: a matching rule without Snap turns snapping
    // off even if wndFlag has it on. Bits outside the mask always come from wndFlag.
    return (wndFlag & ~kRuleBits) | (ruleFlags & kRuleBits);
}

int32_t SnapThreshold(uint32_t wndFlag) {
    // The distance is stored from bit 16 upward, so 10 pixels are held as 0x000A0000.
    return static_cast<int32_t>((wndFlag & SnapPixels) >> 16);
}

bool SnapShouldPrepare(uint32_t merged, int32_t threshold, bool otherSubclassed, uint32_t style) {
    // A threshold of 0 could never apply a delta, because Within is strict.
    if (!(merged & Snap) || threshold == 0 || otherSubclassed) return false;
    if (!(style & kSnapWsChild)) return true;
    // Child windows snap only when they have a frame of their own: dialogs, not controls.
    if (merged & NoSnapChildWnd) return false;
    return (style & (kSnapWsDlgFrame | kSnapWsThickFrame)) != 0;
}

void SnapSessionBegin(SnapSession* s, uint32_t merged, int32_t threshold, uint32_t style,
                      const SnapRect& windowRect, int boundsMode, const SnapRect& bounds,
                      const SnapTrack& track) {
    const SnapRect w = SnapClampRect(windowRect);
    s->flags = merged;
    s->threshold = threshold < 0 ? 0 : (threshold > 255 ? 255 : threshold);
    s->child = (style & kSnapWsChild) != 0;
    // With these defaults the snap bounds equal the window rectangle, and SnapStep needs no
    // separate case for it.
    s->boundsMode = kSnapBoundsWindow;
    s->offsets = {0, 0, 0, 0};
    if ((merged & SnapRgn) && boundsMode != kSnapBoundsWindow) {
        const SnapRect b = SnapClampRect(bounds);
        s->boundsMode = boundsMode == kSnapBoundsFrame ? kSnapBoundsFrame : kSnapBoundsRegion;
        // Example: a window from 100 to 500 with bounds from 107 to 493 gets left -7 and right 7.
        // Subtracting the offsets gives the bounds, adding them gives back the window.
        s->offsets = {w.left - b.left, w.top - b.top, w.right - b.right, w.bottom - b.bottom};
    }
    s->track = {SnapClampPoint(track.minSize), SnapClampPoint(track.maxSize)};
    // 0 tells SnapStep that no step has been processed yet, which matters for the first cursor
    // offset and for an unchanged first resize.
    s->stepCode = 0;
    s->lastRect = w;
    s->cursorOffset = {0, 0};
    // Targets must be collected after this call, or they would be dropped.
    s->targets.count = 0;
}

static int32_t Width(const SnapRect& r) {
    return r.right - r.left;
}
static int32_t Height(const SnapRect& r) {
    return r.bottom - r.top;
}
static bool Same(const SnapRect& a, const SnapRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window's tracking limits in terms of its snap bounds, which are smaller than the window
// rectangle by the invisible frame.
static int32_t BoundsLimit(int32_t windowLimit, int32_t frame) {
    // 0 keeps its meaning of no limit. A positive limit stays at least 1 below, so that a wide
    // frame cannot turn it into none.
    if (windowLimit <= 0) return 0;
    const int32_t v = windowLimit - frame;
    return v > 1 ? v : 1;
}

bool SnapStep(SnapSession* s, const SnapStepInput& in, SnapRect* out) {
    // Returns before the session is touched, so snapping resumes from the same state once the key
    // is released.
    if (in.keyOverride) return false;
    const SnapRect prop = SnapClampRect(in.proposed);
    SnapRect r;
    if (in.kind == kSnapMoving) {
        const SnapPoint cur = SnapClampPoint(in.cursor);
        if (s->stepCode != kSnapStepMove) {
            // The first move step takes the cursor offset.
            const SnapPoint p = in.leftButton ? SnapClampPoint(in.messagePos) : cur;
            s->cursorOffset = {p.x - prop.left, p.y - prop.top};
            r = prop;
        } else if (Width(prop) == Width(s->lastRect) && Height(prop) == Height(s->lastRect)) {
            // Rebuilt from the cursor: the system proposes from the drag start (Windows) or from
            // the last accepted, possibly snapped, rectangle (Wine); the cursor is the same for
            // both.
            r.left = cur.x - s->cursorOffset.x;
            r.top = cur.y - s->cursorOffset.y;
            // Only the size comes from the proposal. With a cursor offset of (5, 5) and the cursor
            // at (120, 60), the corner is (115, 55) wherever the proposal was.
            r.right = r.left + Width(prop);
            r.bottom = r.top + Height(prop);
        } else {
            // The size changed during the move, so the old offset no longer fits. Storing the new
            // size in lastRect lets the next step build from the cursor again instead of landing
            // here each time.
            s->cursorOffset = {cur.x - prop.left, cur.y - prop.top};
            s->lastRect = prop;
            r = prop;
        }
        s->stepCode = kSnapStepMove;
    } else {
        if (in.edge < 1 || in.edge > 8) return false;
        // Until the size first changes, steps pass through and stepCode stays 0, so grabbing an
        // edge does not snap the window by itself.
        if (s->stepCode == 0 && Same(prop, s->lastRect)) return false;
        r = prop;
        s->stepCode = in.edge;
    }

    const SnapRect& off = s->offsets;
    const SnapRect fallback = r;
    const SnapRect b{r.left - off.left, r.top - off.top, r.right - off.right,
                     r.bottom - off.bottom};
    SnapRect area = SnapClampRect(in.area);
    // Shifting the area by the same offsets cancels them in the distances below: b.left -
    // area.left becomes the window's left minus the original area's left.
    if (s->child && (s->flags & NoSnapRgnClient)) {
        area = {area.left - off.left, area.top - off.top, area.right - off.right,
                area.bottom - off.bottom};
    }
    const int32_t a = s->threshold;

    // Distances to the area. With compositor bounds the invisible left, right and bottom frame
    // stays against the area's edges, as with the window rectangle.
    SnapDeltas d{b.left - area.left, b.top - area.top, area.right - b.right,
                 area.bottom - b.bottom};
    if (s->boundsMode == kSnapBoundsFrame) {
        d.left = r.left - area.left;
        d.right = area.right - r.right;
        d.bottom = area.bottom - r.bottom;
    }
    // The deltas already hold the area distances, so a target wins only when it is strictly nearer
    // than the area.
    DockOutside(&d, b, s->targets, a);
    // Inside alignment reaches half as far: 5 pixels for a threshold of 10. A threshold of 1 gives
    // 0 and skips it.
    const int32_t t = a / 2;
    if ((s->flags & SnapInside) && t != 0) {
        SnapDeltas inside{b.left - area.left, b.top - area.top, area.right - b.right,
                          area.bottom - b.bottom};
        AlignInside(&inside, b, s->targets, t);
        // Checked against t before merging, since d is later applied with the full threshold and
        // would let a distance between t and a through.
        if (Within(inside.left, t)) Better(&d.left, inside.left);
        if (Within(inside.top, t)) Better(&d.top, inside.top);
        if (Within(inside.right, t)) Better(&d.right, inside.right);
        if (Within(inside.bottom, t)) Better(&d.bottom, inside.bottom);
    }

    // The difference of opposite offsets is the frame's total thickness: 7 - (-7) = 14, so a
    // minimum window width of 136 becomes 122 for the bounds.
    const SnapTrack track{{BoundsLimit(s->track.minSize.x, off.right - off.left),
                           BoundsLimit(s->track.minSize.y, off.bottom - off.top)},
                          {BoundsLimit(s->track.maxSize.x, off.right - off.left),
                           BoundsLimit(s->track.maxSize.y, off.bottom - off.top)}};
    SnapRect snapped = b;
    if (ApplySnapDeltas(&snapped, &d, s->stepCode, a, track)) {
        // Runs on the moved rectangle, because exact contact often exists only after the first
        // round. If the bottom has just docked on a target's top and the left is 3 pixels past its
        // visible corner, the second round slides the window those 3 pixels.
        AlignCorners(&d, snapped, s->targets, 1);
        ApplySnapDeltas(&snapped, &d, s->stepCode, a, track);
    }

    // The snapped bounds must still overlap the area; merely touching its border does not count.
    // Otherwise the unsnapped rectangle is returned, which in a move may be the one rebuilt from
    // the cursor.
    if (area.top < snapped.bottom && area.left < snapped.right && snapped.top < area.bottom &&
        snapped.left < area.right) {
        *out = {snapped.left + off.left, snapped.top + off.top, snapped.right + off.right,
                snapped.bottom + off.bottom};
    } else {
        *out = fallback;
    }
    // True even when nothing snapped, because the rectangle may differ from the proposal and must
    // still be written back.
    return true;
}

bool SnapMonitorArea(const SnapMonitors& m, SnapPoint p, SnapRect* out) {
    // *out is left unset here, so the caller must not read it after false.
    if (m.count < 0 || m.count > kSnapMonitorCap) return false;
    for (int i = 0; i < m.count; ++i) {
        const SnapRect& r = m.rect[i];
        // Right and bottom are exclusive, so with monitors meeting at x = 1920 that column belongs
        // to the right-hand one.
        if (r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom) {
            *out = r;
            return true;
        }
    }
    *out = m.screen;
    return true;
}
