// The point search over a tree of fake windows: the enumeration order of the system
// (descendants right behind their parent, siblings from the top of the Z order down) is
// reproduced, so the walk, its descent and its stops are checked as they run on Windows.
#include "common/wndpoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t HTCLIENT = 1;
constexpr int32_t HTTRANSPARENT = -1;

struct FakeWnd {
    int parent; // index, -1 for a top-level window
    KRect rect; // window rectangle, screen
    KRect client;
    uint32_t style = KWS_VISIBLE | KWS_CHILD;
    uint32_t ex = 0;
    int32_t hit = HTCLIENT;
    bool hung = false;
    bool ellipse = false; // elliptic window region filling the rectangle
};

std::vector<FakeWnd> g_wnds;
std::vector<int> g_hitTested; // order of the hit tests sent
int g_visits = 0;

KWnd H(int i) {
    return reinterpret_cast<KWnd>(static_cast<uintptr_t>(i + 1));
}
int I(KWnd w) {
    return static_cast<int>(reinterpret_cast<uintptr_t>(w)) - 1;
}

uint32_t Style(KWnd w) {
    return g_wnds[I(w)].style;
}
uint32_t ExStyle(KWnd w) {
    return g_wnds[I(w)].ex;
}
bool WindowRect(KWnd w, KRect* r) {
    *r = g_wnds[I(w)].rect;
    return true;
}
bool InRegion(KWnd w, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (!g_wnds[I(w)].ellipse) return true;
    // (2x - w)^2 / w^2 + (2y - h)^2 / h^2 <= 1, with pixel centres.
    double dx = (2.0 * x + 1 - width) / width, dy = (2.0 * y + 1 - height) / height;
    return dx * dx + dy * dy <= 1.0;
}
KWnd Parent(KWnd w) {
    int p = g_wnds[I(w)].parent;
    return p < 0 ? nullptr : H(p);
}
bool IsChild(KWnd a, KWnd w) {
    for (int p = g_wnds[I(w)].parent; p >= 0; p = g_wnds[p].parent)
        if (p == I(a)) return true;
    return false;
}
bool ClientRect(KWnd w, KRect* r) {
    *r = g_wnds[I(w)].client;
    return true;
}
bool HitTest(KWnd w, KPoint, int32_t* answer) {
    g_hitTested.push_back(I(w));
    if (g_wnds[I(w)].hung) return false;
    *answer = g_wnds[I(w)].hit;
    return true;
}
void EnumChildren(KWnd parent, WndFromPointSearch* s);
void EnumTopLevel(WndFromPointSearch* s);
KWnd WindowFromPoint(KPoint p) {
    // The system's answer across threads: the deepest visible window by geometry and region.
    int best = -1;
    for (int i = 0; i < static_cast<int>(g_wnds.size()); ++i) {
        const FakeWnd& f = g_wnds[i];
        if (f.parent != best || !(f.style & KWS_VISIBLE) || !KRectHas(f.rect, p)) continue;
        if (!InRegion(H(i), f.rect.right - f.rect.left, f.rect.bottom - f.rect.top,
                      p.x - f.rect.left, p.y - f.rect.top))
            continue;
        best = i;
    }
    return best < 0 ? nullptr : H(best);
}

const WndPointOps kOps = {Style,      ExStyle, WindowRect,   InRegion,     Parent,         IsChild,
                          ClientRect, HitTest, EnumChildren, EnumTopLevel, WindowFromPoint};

// Pre-order walk: each window, then its descendants, siblings in table order (top first).
bool Walk(int parent, WndFromPointSearch* s) {
    for (int i = 0; i < static_cast<int>(g_wnds.size()); ++i) {
        if (g_wnds[i].parent != parent) continue;
        ++g_visits;
        if (!WndPointVisit(H(i), s, &kOps)) return false;
        if (!Walk(i, s)) return false;
    }
    return true;
}
void EnumChildren(KWnd parent, WndFromPointSearch* s) {
    Walk(I(parent), s);
}
void EnumTopLevel(WndFromPointSearch* s) {
    for (int i = 0; i < static_cast<int>(g_wnds.size()); ++i) {
        if (g_wnds[i].parent >= 0) continue;
        ++g_visits;
        if (!WndPointVisit(H(i), s, &kOps)) return;
    }
}

class WndPoint : public ::testing::Test {
  protected:
    void SetUp() override {
        g_wnds.clear();
        g_hitTested.clear();
        g_visits = 0;
    }
    // A top-level frame at (100,100)-(500,400) with an 8-pixel border and a 20-pixel caption.
    int Frame() {
        FakeWnd f{-1, {100, 100, 500, 400}, {108, 128, 492, 392}};
        f.style = KWS_VISIBLE;
        return Add(f);
    }
    int Child(int parent, KRect r) { return Add(FakeWnd{parent, r, r}); }
    int Add(const FakeWnd& f) {
        g_wnds.push_back(f);
        return static_cast<int>(g_wnds.size()) - 1;
    }
    static KWnd Search(int parent, KPoint p, uint32_t flags, int skip = -1) {
        return WndFromPointWith(parent < 0 ? nullptr : H(parent), p, skip < 0 ? nullptr : H(skip),
                                flags, &kOps);
    }
};

TEST_F(WndPoint, TransparentGroupBoxYieldsTheControlBeneath) {
    int frame = Frame();
    int group = Child(frame, {120, 140, 400, 300});
    g_wnds[group].hit = HTTRANSPARENT;
    int button = Child(frame, {140, 160, 240, 190});
    EXPECT_EQ(WindowFromPoint({150, 170}), H(group)); // above the button in the Z order
    EXPECT_EQ(RealWndFromPointWith({150, 170}, &kOps), H(button));
    // Over the group box alone: nothing beneath answers, the box itself stays the answer.
    EXPECT_EQ(RealWndFromPointWith({300, 250}, &kOps), H(group));
    // A disabled control is passed over.
    g_wnds[button].style |= KWS_DISABLED;
    EXPECT_EQ(RealWndFromPointWith({150, 170}, &kOps), H(group));
}

TEST_F(WndPoint, AnsweringWindowIsKeptWithoutSearch) {
    int frame = Frame();
    int edit = Child(frame, {120, 140, 400, 300});
    EXPECT_EQ(RealWndFromPointWith({150, 170}, &kOps), H(edit));
    EXPECT_EQ(g_visits, 0);
    EXPECT_EQ(RealWndFromPointWith({5, 5}, &kOps), nullptr);
}

TEST_F(WndPoint, TransparentTopLevelSearchesItsOwnChildren) {
    int frame = Frame();
    g_wnds[frame].hit = HTTRANSPARENT;
    int child = Child(frame, {120, 140, 400, 300});
    g_wnds[child].style &= ~KWS_VISIBLE; // WindowFromPoint stops at the frame
    EXPECT_EQ(RealWndFromPointWith({150, 170}, &kOps), H(frame));
    g_wnds[child].style |= KWS_VISIBLE;
    g_wnds[child].hit = HTTRANSPARENT;
    int inner = Child(child, {130, 150, 200, 200});
    EXPECT_EQ(WindowFromPoint({150, 170}), H(inner));
    g_wnds[inner].hit = HTTRANSPARENT;
    // inner's root is child; child's only child is inner, which declines: inner stays.
    EXPECT_EQ(RealWndFromPointWith({150, 170}, &kOps), H(inner));
}

TEST_F(WndPoint, EllipticRegionMissesTheCorners) {
    int frame = Frame();
    int round = Child(frame, {200, 200, 300, 300});
    EXPECT_EQ(Search(frame, {201, 201}, WFP_VISIBLE), H(round));
    g_wnds[round].ellipse = true;
    g_hitTested.clear();
    EXPECT_EQ(Search(frame, {201, 201}, WFP_VISIBLE), H(frame));
    EXPECT_EQ(Search(frame, {298, 298}, WFP_VISIBLE), H(frame));
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(round));
    EXPECT_EQ(Search(frame, {250, 201}, WFP_VISIBLE), H(round));
    EXPECT_EQ(g_hitTested, (std::vector<int>{round, round})); // the corners cost no hit test
}

TEST_F(WndPoint, PartOutsideTheParentsClientAreaIsNotMatched) {
    int frame = Frame();
    // Reaches up over the caption (client starts at y 128).
    int high = Child(frame, {150, 110, 250, 200});
    EXPECT_EQ(Search(frame, {160, 115}, WFP_VISIBLE), H(frame));
    EXPECT_EQ(Search(frame, {160, 130}, WFP_VISIBLE), H(high));
    // A grandchild that sticks out of its parent's client area: the search descends no further.
    int panel = Child(frame, {300, 200, 400, 300});
    int wide = Child(panel, {350, 250, 450, 280});
    EXPECT_EQ(Search(frame, {360, 260}, WFP_VISIBLE), H(wide));
    EXPECT_EQ(Search(frame, {420, 260}, WFP_VISIBLE), H(frame));
    EXPECT_EQ(Search(frame, {390, 220}, WFP_VISIBLE), H(panel));
}

TEST_F(WndPoint, HalfOpenRectangles) {
    int frame = Frame();
    int child = Child(frame, {200, 200, 300, 300});
    struct Case {
        KPoint p;
        int want; // index, -1 for null
    } cases[] = {
        {{200, 200}, child}, {{299, 299}, child}, {{300, 250}, frame}, {{250, 300}, frame},
        {{100, 100}, frame}, {{499, 399}, frame}, {{500, 300}, -1},    {{300, 400}, -1},
        {{99, 200}, -1},     {{200, 99}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(Search(frame, c.p, WFP_VISIBLE), c.want < 0 ? nullptr : H(c.want));
    }
}

TEST_F(WndPoint, FiltersByStyle) {
    int frame = Frame();
    int child = Child(frame, {200, 200, 300, 300});
    struct Case {
        uint32_t style, ex, flags;
        bool match;
    } cases[] = {
        {KWS_CHILD, 0, WFP_VISIBLE, false},
        {KWS_CHILD, 0, 0, true},
        {KWS_CHILD | KWS_VISIBLE | KWS_DISABLED, 0, WFP_ENABLED, false},
        {KWS_CHILD | KWS_VISIBLE | KWS_DISABLED, 0, WFP_VISIBLE, true},
        {KWS_CHILD | KWS_VISIBLE, KWS_EX_TRANSPARENT, WFP_NOTRANSPARENT, false},
        {KWS_CHILD | KWS_VISIBLE, KWS_EX_TRANSPARENT, WFP_NOCLICKTHROUGH, true},
        {KWS_CHILD | KWS_VISIBLE, KWS_EX_LAYERED, WFP_NOCLICKTHROUGH, true},
        {KWS_CHILD | KWS_VISIBLE, KWS_EX_TRANSPARENT | KWS_EX_LAYERED, WFP_NOCLICKTHROUGH, false},
        {KWS_CHILD | KWS_VISIBLE, KWS_EX_LAYERED, WFP_NOTRANSPARENT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.ex << " " << c.flags);
        g_wnds[child].style = c.style;
        g_wnds[child].ex = c.ex;
        EXPECT_EQ(Search(frame, {250, 250}, c.flags), c.match ? H(child) : H(frame));
    }
    g_wnds[child].style = KWS_CHILD | KWS_VISIBLE;
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE, child), H(frame));
}

TEST_F(WndPoint, HitTestDecides) {
    int frame = Frame();
    int top = Child(frame, {200, 200, 300, 300});
    int below = Child(frame, {200, 200, 300, 300});
    for (int32_t answer : {0, -1, -2}) {
        g_wnds[top].hit = answer;
        EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(below)) << answer;
    }
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE | WFP_NOHITTEST), H(top));
}

TEST_F(WndPoint, DescendsIntoTheTopmostMatch) {
    int frame = Frame();
    int panel = Child(frame, {150, 150, 450, 350});
    int other = Child(frame, {150, 150, 450, 350}); // below panel
    int first = Child(panel, {200, 200, 300, 300});
    int second = Child(panel, {200, 200, 300, 300});
    int leaf = Child(first, {220, 220, 280, 280});
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(leaf));
    g_wnds[leaf].hit = HTTRANSPARENT;
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(first));
    // After the descent into panel, its remaining children are no longer eligible, even when
    // the child that caused the descent declines the hit test; neither are that child's own.
    g_wnds[leaf].hit = HTCLIENT;
    g_wnds[first].hit = HTTRANSPARENT;
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(panel));
    (void)second;
    (void)other;
}

TEST_F(WndPoint, StopsWhenTheEnumerationLeavesTheMatch) {
    int frame = Frame();
    int panel = Child(frame, {150, 150, 450, 350});
    int inner = Child(panel, {200, 200, 300, 300});
    for (int i = 0; i < 5; ++i)
        Child(frame, {150, 150, 450, 350});
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(inner));
    EXPECT_EQ(g_hitTested, (std::vector<int>{panel, inner}));
    EXPECT_EQ(g_visits, 3); // panel, inner, then the first window outside panel ends the walk
    // Without a descent the lower siblings are passed over by geometry, never hit-tested.
    g_wnds[inner].rect = g_wnds[inner].client = {160, 160, 170, 170};
    g_hitTested.clear();
    g_visits = 0;
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(panel));
    EXPECT_EQ(g_hitTested, std::vector<int>{panel});
    EXPECT_EQ(g_visits, 7);
}

TEST_F(WndPoint, HungWindowEndsTheSearchWithTheMatchSoFar) {
    int frame = Frame();
    int panel = Child(frame, {150, 150, 450, 350});
    int hung = Child(panel, {200, 200, 300, 300});
    g_wnds[hung].hung = true;
    Child(panel, {200, 200, 300, 300});
    Child(frame, {150, 150, 450, 350});
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(panel));
    EXPECT_EQ(g_visits, 2);
    // Hung before any match: the parent's rectangle decides.
    g_wnds[panel].hung = true;
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE), H(frame));
    EXPECT_EQ(Search(frame, {250, 250}, WFP_VISIBLE | WFP_NOHITTEST), H(hung));
}

TEST_F(WndPoint, TopLevelSearchTakesTheFirstInZOrder) {
    int a = Frame();
    int b = Frame();
    int inner = Child(a, {200, 200, 300, 300});
    EXPECT_EQ(Search(-1, {250, 250}, WFP_VISIBLE), H(a)); // never a child
    g_wnds[a].ex = KWS_EX_TRANSPARENT | KWS_EX_LAYERED;
    EXPECT_EQ(Search(-1, {250, 250}, WFP_VISIBLE | WFP_NOCLICKTHROUGH), H(b));
    EXPECT_EQ(Search(-1, {250, 250}, WFP_VISIBLE, b), H(a));
    EXPECT_EQ(Search(-1, {50, 50}, WFP_VISIBLE), nullptr);
    (void)inner;
}

} // namespace
