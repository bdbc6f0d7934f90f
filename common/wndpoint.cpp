#include "common/wndpoint.h"

namespace {

bool PassesFilters(KWnd w, uint32_t flags, const WndPointOps* ops) {
    if (flags & (WFP_VISIBLE | WFP_ENABLED)) {
        uint32_t style = ops->style(w);
        if ((flags & WFP_VISIBLE) && !(style & KWS_VISIBLE)) return false;
        if ((flags & WFP_ENABLED) && (style & KWS_DISABLED)) return false;
    }
    if (flags & (WFP_NOTRANSPARENT | WFP_NOCLICKTHROUGH)) {
        uint32_t ex = ops->exStyle(w);
        if ((flags & WFP_NOTRANSPARENT) && (ex & KWS_EX_TRANSPARENT)) return false;
        constexpr uint32_t kClickThrough = KWS_EX_TRANSPARENT | KWS_EX_LAYERED;
        if ((flags & WFP_NOCLICKTHROUGH) && (ex & kClickThrough) == kClickThrough) return false;
    }
    return true;
}

bool ClientHas(KWnd w, KPoint p, const WndPointOps* ops) {
    KRect c;
    return ops->clientRectOnScreen(w, &c) && KRectHas(c, p);
}

} // namespace

int WndPointVisit(KWnd w, WndFromPointSearch* s, const WndPointOps* ops) {
    constexpr int kContinue = 1;
    constexpr int kStop = 0;
    if (w == s->skip) return kContinue;
    // The rectangle first: it rejects most windows with one query. The filters are pure, so
    // their order does not change the result.
    KRect r;
    if (!ops->windowRect(w, &r) || !KRectHas(r, s->point)) return kContinue;
    if (!PassesFilters(w, s->flags, ops)) return kContinue;
    if (!ops->inRegion(w, r.right - r.left, r.bottom - r.top, s->point.x - r.left,
                       s->point.y - r.top))
        return kContinue;

    if (s->scope) {
        KWnd parent = ops->parent(w);
        if (!s->found) {
            if (parent != s->scope || !ClientHas(s->scope, s->point, ops)) return kContinue;
        } else {
            // A lower sibling of the match, or of the window the search descended into.
            if (parent == s->scope) return kContinue;
            if (parent != s->found) return ops->isChild(s->scope, w) ? kContinue : kStop;
            // A child of the match: children are clipped to their parent's client area.
            if (!ClientHas(s->found, s->point, ops)) return kStop;
            s->scope = s->found;
        }
    }

    if (!(s->flags & WFP_NOHITTEST)) {
        int32_t answer = 0;
        if (!ops->hitTest(w, s->point, &answer))
            return kStop;                  // hung or gone: keep the match so far
        if (answer <= 0) return kContinue; // HTNOWHERE, HTTRANSPARENT, HTERROR
    }
    s->found = w;
    return s->scope ? kContinue : kStop;
}

KWnd WndFromPointWith(KWnd parent, KPoint p, KWnd skip, uint32_t flags, const WndPointOps* ops) {
    WndFromPointSearch s = {nullptr, parent, skip, flags, p};
    if (!parent) {
        ops->enumTopLevel(&s);
        return s.found;
    }
    ops->enumChildren(parent, &s);
    if (s.found) return s.found;
    KRect r;
    if (ops->windowRect(parent, &r) && KRectHas(r, p)) return parent;
    return nullptr;
}

KWnd RealWndFromPointWith(KPoint p, const WndPointOps* ops) {
    return RealWndBeneathWith(ops->windowFromPoint(p), p, ops);
}

KWnd RealWndBeneathWith(KWnd w, KPoint p, const WndPointOps* ops) {
    if (!w) return nullptr;
    int32_t answer = 0;
    if (!ops->hitTest(w, p, &answer) || answer > 0) return w;
    // It declared itself transparent here: look among its siblings (one level up only).
    KWnd root = (ops->style(w) & KWS_CHILD) ? ops->parent(w) : w;
    if (!root) return w;
    WndFromPointSearch s = {nullptr, root, nullptr, WFP_VISIBLE | WFP_ENABLED, p};
    ops->enumChildren(root, &s);
    return s.found ? s.found : w;
}
