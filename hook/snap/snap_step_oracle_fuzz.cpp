// The first step of a move against a brute-force search: every edge the moving rectangle could
// snap to (the area's sides from inside, each visible usable part of a target's edge that the
// rectangle's span meets from outside) is listed, and the step must move each axis by a nearest
// one when one lies strictly within the snap distance. An axis with none stays, or slides to a
// visible corner of a target it touches; a rectangle that would leave the area stays unsnapped.
// Input: the distance, the area, the proposed rectangle, then targets (rectangle and the
// visibility of each edge), in a small coordinate range so that edges often lie near.
// fuzz-max-len: 1024 (the 32 targets a move collects)
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hook/snap/snap_step.h"
#include "tests/fuzz_input.h"

namespace {

int32_t Coord(FuzzInput& in) {
    return static_cast<int32_t>(in.U16() % 1200) - 100;
}

SnapRect Rect(FuzzInput& in) {
    const int32_t left = Coord(in), top = Coord(in);
    return {left, top, left + 1 + in.U16() % 600, top + 1 + in.U16() % 600};
}

// The usable part of an edge: its ends moved in by the insets their codes name.
int32_t Inset(const SnapRect& t, int32_t a, int code) {
    const int32_t hw = (t.right - t.left) >> 1, hh = (t.bottom - t.top) >> 1;
    const int32_t table[8] = {-a, a, hw >> 1, hw, hw + (hw >> 1), hh >> 1, hh, hh + (hh >> 1)};
    return table[code];
}

bool Meets(int32_t lo, int32_t hi, int32_t from, int32_t to, const SnapRect& t, int32_t a,
           uint32_t byte) {
    return from + Inset(t, a, byte & 7) < hi && lo < to - Inset(t, a, (byte >> 4) & 7);
}

// The shifts along one axis that bring an edge of r onto an edge it may snap to.
struct Shifts {
    std::vector<int32_t> x, y;
};

Shifts Candidates(const SnapRect& r, const SnapRect& area, const SnapTargetList& targets,
                  int32_t a) {
    Shifts s;
    s.x = {area.left - r.left, area.right - r.right};
    s.y = {area.top - r.top, area.bottom - r.bottom};
    for (int i = 0; i < targets.count; ++i) {
        const SnapRect& t = targets.rect[i];
        const uint32_t vis = targets.vis[i];
        auto visible = [&](int edge) { return !(SnapEdgeByte(vis, edge) & kSnapEdgeHidden); };
        const uint32_t top = SnapEdgeByte(vis, kSnapEdgeTop),
                       bottom = SnapEdgeByte(vis, kSnapEdgeBottom),
                       left = SnapEdgeByte(vis, kSnapEdgeLeft),
                       right = SnapEdgeByte(vis, kSnapEdgeRight);
        if (visible(kSnapEdgeTop) && Meets(r.left, r.right, t.left, t.right, t, a, top))
            s.y.push_back(t.top - r.bottom); // r's bottom onto the target's top
        if (visible(kSnapEdgeBottom) && Meets(r.left, r.right, t.left, t.right, t, a, bottom))
            s.y.push_back(t.bottom - r.top);
        if (visible(kSnapEdgeLeft) && Meets(r.top, r.bottom, t.top, t.bottom, t, a, left))
            s.x.push_back(t.left - r.right);
        if (visible(kSnapEdgeRight) && Meets(r.top, r.bottom, t.top, t.bottom, t, a, right))
            s.x.push_back(t.right - r.left);
    }
    return s;
}

int32_t Nearest(const std::vector<int32_t>& shifts) {
    int32_t best = shifts[0];
    for (int32_t v : shifts)
        if (std::abs(v) < std::abs(best)) best = v;
    return best;
}

bool Contains(const std::vector<int32_t>& shifts, int32_t v) {
    for (int32_t s : shifts)
        if (s == v) return true;
    return false;
}

// The corner slides of one axis for a rectangle: onto the left or right (top or bottom) end of a
// target whose horizontal (vertical) edge it touches, within the distance.
std::vector<int32_t> CornerShifts(bool horizontal, const SnapRect& r, const SnapTargetList& targets,
                                  int32_t a) {
    std::vector<int32_t> out{0};
    for (int i = 0; i < targets.count; ++i) {
        const SnapRect& t = targets.rect[i];
        const bool touches = horizontal ? (r.bottom == t.top || r.top == t.bottom)
                                        : (r.right == t.left || r.left == t.right);
        if (!touches) continue;
        for (int32_t v : horizontal ? std::vector<int32_t>{t.left - r.left, t.right - r.right}
                                    : std::vector<int32_t>{t.top - r.top, t.bottom - r.bottom})
            if (std::abs(v) < a) out.push_back(v);
    }
    return out;
}

SnapRect Shifted(const SnapRect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool Meets(const SnapRect& r, const SnapRect& area) {
    return area.top < r.bottom && area.left < r.right && r.top < area.bottom && r.left < area.right;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int32_t a = 1 + in.U8() % 50;
    const SnapRect area = Rect(in);
    const SnapRect prop = Rect(in);
    static SnapSession session;
    const SnapTrack track{{0, 0}, {0, 0}};
    SnapSessionBegin(&session, Snap | (static_cast<uint32_t>(a) << 16), a, 0, prop, 0, prop, track);
    while (in.n && session.targets.count < kSnapTargetCap) {
        const int i = session.targets.count++;
        session.targets.rect[i] = Rect(in);
        // Edges visible with full-length ends most of the time, any codes now and then.
        session.targets.vis[i] = in.Bit() ? in.U32() & 0x7F7F7F7F : in.U32() & 0x08080808;
    }

    SnapStepInput step{};
    step.kind = kSnapMoving;
    step.proposed = prop;
    step.cursor = step.messagePos = {prop.left + 5, prop.top + 5};
    step.area = area;
    SnapRect out{};
    FuzzCheck(SnapStep(&session, step, &out));

    const Shifts s = Candidates(prop, area, session.targets, a);
    const int32_t nx = Nearest(s.x), ny = Nearest(s.y);
    const bool nearX = std::abs(nx) < a, nearY = std::abs(ny) < a;
    const int32_t dx = out.left - prop.left, dy = out.top - prop.top;
    // A move never changes the size.
    FuzzCheck(out.right - out.left == prop.right - prop.left &&
              out.bottom - out.top == prop.bottom - prop.top);

    // Every rectangle the step may arrive at: a nearest edge on each near axis (either of two
    // at the same distance), then a corner slide on an axis without one.
    std::vector<SnapRect> allowed;
    if (nearX || nearY)
        for (int32_t sx : nearX ? std::vector<int32_t>{nx, -nx} : std::vector<int32_t>{0})
            for (int32_t sy : nearY ? std::vector<int32_t>{ny, -ny} : std::vector<int32_t>{0}) {
                if ((nearX && !Contains(s.x, sx)) || (nearY && !Contains(s.y, sy))) continue;
                const SnapRect snapped = Shifted(prop, sx, sy);
                for (int32_t cx : nearX ? std::vector<int32_t>{0}
                                        : CornerShifts(true, snapped, session.targets, a))
                    for (int32_t cy : nearY ? std::vector<int32_t>{0}
                                            : CornerShifts(false, snapped, session.targets, a))
                        allowed.push_back(Shifted(snapped, cx, cy));
            }
    bool found = false, leaves = false;
    for (const SnapRect& r : allowed) {
        found = found || (r.left == out.left && r.top == out.top && Meets(r, area));
        leaves = leaves || !Meets(r, area);
    }
    if (allowed.empty())
        FuzzCheck(dx == 0 && dy == 0); // nothing near: the step leaves the rectangle
    else
        // Snapped as the search says, or left where it was because snapping would leave the area.
        FuzzCheck(found || (dx == 0 && dy == 0 && leaves));
    return 0;
}
