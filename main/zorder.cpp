/*
 * Finds a window's neighbour or an end of its band in one pass from the top, remembering a few
 * handles instead of a list. The target counts as seen only if it qualifies itself; otherwise the
 * neighbour modes give 0.
 */
#include "main/zorder.h"

ZOrderScan ZOrderScanStart(uintptr_t target, int mode, bool targetTopmost) {
    ZOrderScan s = {};
    s.target = target;
    s.mode = mode;
    s.topmostBand = targetTopmost;
    return s;
}

bool ZOrderScanStep(ZOrderScan* s, const ZCandidate& c) {
    if (!c.sameParent) return true;
    if (s->topmostBand && !c.topmost) return false; // the topmost band has ended
    if (!s->topmostBand && c.topmost) return true;
    if (!c.matches) return true;
    if (!s->first) s->first = c.wnd;
    s->last = c.wnd;
    // Tested before seenTarget is set, so the target never becomes its own below: for 4, 6, 7 and
    // target 6, below is 7.
    if (s->seenTarget && !s->below) s->below = c.wnd;
    if (c.wnd == s->target)
        s->seenTarget = true;
    else if (!s->seenTarget)
        s->previous = c.wnd;
    // Modes 0, 2, 3 and 5 know their answer as soon as it is seen.
    switch (s->mode) {
    case ZTop:
        return false;
    case ZBelow:
    case ZBelowChild:
        return !s->below;
    case ZAbove:
        return !s->seenTarget;
    default:
        return true;
    }
}

uintptr_t ZOrderScanResult(const ZOrderScan& s) {
    switch (s.mode) {
    case ZTop:
        return s.first;
    case ZBottom:
        return s.last;
    case ZBelow:
    case ZBelowChild:
        return s.seenTarget ? (s.below ? s.below : s.target) : 0;
    case ZAbove:
        return s.seenTarget ? s.previous : 0;
    default:
        return 0;
    }
}
