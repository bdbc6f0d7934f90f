// The point search over windows of other programs that answer the hit test as they like: a
// tree of windows from arbitrary bytes (rectangles in the system's 16-bit coordinate space,
// styles, regions), the system's window under the point, and a stream of hit-test answers
// (any value, or a send that fails). Checks that each search ends after at most one visit per
// window, asks each window at most once, and answers null or one of the windows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/wndpoint.h"
#include "tests/fuzz_input.h"

namespace {

// Rectangles in the system's 16-bit coordinate space.
KRect Rect(FuzzInput& in) {
    KRect r;
    r.left = in.I16();
    r.top = in.I16();
    r.right = in.I16();
    r.bottom = in.I16();
    return r;
}

constexpr int kMaxWnds = 24;

struct FakeWnd {
    int parent; // an earlier window, or -1 for a top-level one
    KRect rect;
    KRect client;
    uint32_t style;
    uint32_t ex;
    bool ellipse;
    bool rectFails;
    bool clientFails;
};

struct World {
    FakeWnd wnds[kMaxWnds];
    int count;
    KWnd fromPoint;
    FuzzInput answers; // consumed by the hit tests
    int visits;
    int hitTests[kMaxWnds];
};
World g;

KWnd H(int i) {
    return reinterpret_cast<KWnd>(static_cast<uintptr_t>(i + 1));
}
int I(KWnd w) {
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(w)) - 1;
    FuzzCheck(i >= 0 && i < g.count); // the search only asks about windows it was given
    return i;
}

uint32_t Style(KWnd w) {
    return g.wnds[I(w)].style;
}
uint32_t ExStyle(KWnd w) {
    return g.wnds[I(w)].ex;
}
bool WindowRect(KWnd w, KRect* r) {
    const FakeWnd& f = g.wnds[I(w)];
    if (f.rectFails) return false;
    *r = f.rect;
    return true;
}
bool InRegion(KWnd w, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (!g.wnds[I(w)].ellipse) return true;
    if (width <= 0 || height <= 0) return false;
    const double dx = (2.0 * x + 1 - width) / width, dy = (2.0 * y + 1 - height) / height;
    return dx * dx + dy * dy <= 1.0;
}
KWnd Parent(KWnd w) {
    const int p = g.wnds[I(w)].parent;
    return p < 0 ? nullptr : H(p);
}
bool IsChild(KWnd a, KWnd w) {
    const int ai = I(a);
    for (int p = g.wnds[I(w)].parent; p >= 0; p = g.wnds[p].parent)
        if (p == ai) return true;
    return false;
}
bool ClientRect(KWnd w, KRect* r) {
    const FakeWnd& f = g.wnds[I(w)];
    if (f.clientFails) return false;
    *r = f.client;
    return true;
}
bool HitTest(KWnd w, KPoint, int32_t* answer) {
    FuzzCheck(++g.hitTests[I(w)] <=
              2); // once per search; RealWndFromPoint asks its first window twice at most
    const uint8_t kind = g.answers.U8();
    if (kind < 32) return false; // hung or gone
    *answer = kind < 128 ? static_cast<int32_t>(g.answers.U32()) : (kind < 192 ? 1 : -1);
    return true;
}
void EnumChildren(KWnd parent, WndFromPointSearch* s);
void EnumTopLevel(WndFromPointSearch* s);
KWnd WindowFromPoint(KPoint) {
    return g.fromPoint;
}

const WndPointOps kOps = {Style,      ExStyle, WindowRect,   InRegion,     Parent,         IsChild,
                          ClientRect, HitTest, EnumChildren, EnumTopLevel, WindowFromPoint};

// Pre-order: each window, then its descendants; siblings in table order (top first).
bool Walk(int parent, WndFromPointSearch* s) {
    for (int i = 0; i < g.count; ++i) {
        if (g.wnds[i].parent != parent) continue;
        ++g.visits;
        if (!WndPointVisit(H(i), s, &kOps)) return false;
        if (!Walk(i, s)) return false;
    }
    return true;
}
void EnumChildren(KWnd parent, WndFromPointSearch* s) {
    Walk(I(parent), s);
}
void EnumTopLevel(WndFromPointSearch* s) {
    for (int i = 0; i < g.count; ++i) {
        if (g.wnds[i].parent >= 0) continue;
        ++g.visits;
        if (!WndPointVisit(H(i), s, &kOps)) return;
    }
}

KWnd Pick(FuzzInput* b) {
    const int i = b->U8() % (kMaxWnds + 1);
    return i < g.count ? H(i) : nullptr;
}

void StartSearch() {
    g.visits = 0;
    for (int& n : g.hitTests)
        n = 0;
}

void CheckResult(KWnd found) {
    FuzzCheck(g.visits <= g.count);
    if (found) I(found);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput b{data, size};
    g.count = b.U8() % (kMaxWnds + 1);
    for (int i = 0; i < g.count; ++i) {
        FakeWnd& f = g.wnds[i];
        f.parent = static_cast<int>(b.U8() % (i + 1)) - 1;
        f.rect = Rect(b);
        f.client = Rect(b);
        f.style = b.U32();
        f.ex = b.U32();
        const uint8_t bits = b.U8();
        f.ellipse = bits & 1;
        f.rectFails = (bits & 6) == 6;
        f.clientFails = (bits & 24) == 24;
    }
    g.fromPoint = Pick(&b);
    const KPoint point = {b.I16(), b.I16()};
    const KWnd parent = Pick(&b);
    const KWnd skip = Pick(&b);
    const uint32_t flags = b.U32();
    g.answers = b;

    StartSearch();
    CheckResult(WndFromPointWith(parent, point, skip, flags, &kOps));
    StartSearch();
    CheckResult(WndFromPointWith(nullptr, point, skip, flags, &kOps));
    StartSearch();
    const KWnd real = RealWndFromPointWith(point, &kOps);
    CheckResult(real);
    FuzzCheck(!real == !g.fromPoint); // null only when the system finds nothing
    return 0;
}
