// What foreign windows hand the snapping at the start of a move and at each step, from
// arbitrary bytes: window rectangles, styles and regions for the target collection (the regions
// reduced as the Win32 side reduces them), then the moving window's flags, bounds and track
// sizes and a series of move and size steps. Checks that the lists stay within their caps,
// that a reduced region never covers more than the region, that the walk with its shortcuts
// gives the full walk's list, and that every step ends with its arithmetic defined (UBSan).
// fuzz-max-len: 65536 (window regions of a few thousand pieces)
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hook/snap/snap_step.h"
#include "hook/snap/snap_targets.h"
#include "tests/fuzz_input.h"

namespace {

// Mostly screen-sized values, now and then anything at all.
int32_t Coord(FuzzInput& in) {
    const uint8_t kind = in.U8();
    if (kind < 200) return in.I16() / 8;
    return in.I32();
}
SnapRect Rect(FuzzInput& in) {
    SnapRect r;
    r.left = Coord(in);
    r.top = Coord(in);
    r.right = Coord(in);
    r.bottom = Coord(in);
    return r;
}
SnapPoint Point(FuzzInput& in) {
    SnapPoint q;
    q.x = Coord(in);
    q.y = Coord(in);
    return q;
}

constexpr int kShapeCap = 64;
constexpr int kMaxPieces = 2048;

// Whether r lies inside the union of the pieces; true when the check cannot be made (the area's
// storage would overflow).
bool Covered(const SnapRect& r, const SnapRect* pieces, int n) {
    static SnapRect storage[4096];
    SnapArea a;
    SnapAreaInit(&a, storage, 4096);
    SnapAreaAdd(&a, r);
    for (int i = 0; i < n; ++i)
        if (!SnapAreaSubtract(&a, pieces[i])) return true;
    return a.count == 0;
}

// A window region: pieces in bands from the top, as the system lists them, or in any order.
int Region(FuzzInput* b, SnapRect* pieces, SnapRect* shape) {
    const int n = static_cast<int>(b->U16() % kMaxPieces);
    const bool banded = b->U8() & 1;
    // Banded pieces stay in the window's 16-bit space, so the bands below stay in range.
    int32_t y = b->I16();
    for (int i = 0; i < n; ++i) {
        if (banded) {
            const int32_t h = b->U8() % 8;
            const int32_t left = b->I16();
            pieces[i] = {left, y, left + b->U8() * 2, y + h};
            if (b->U8() & 1) y += h;
        } else {
            pieces[i] = Rect(*b);
        }
    }
    static SnapRect original[kMaxPieces];
    for (int i = 0; i < n; ++i)
        original[i] = pieces[i];
    const int count = SnapShapeReduce(pieces, n, shape, kShapeCap);
    FuzzCheck(count >= 0 && count <= kShapeCap && count <= n);
    for (int i = 0; i < count; ++i) {
        FuzzCheck(!SnapRectEmpty(shape[i]));
        if (n <= 256) FuzzCheck(Covered(shape[i], original, n));
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput b{data, size};
    const uint32_t flags = b.U32();

    // The target collection over the windows in Z order.
    static SnapSession session;
    SnapRect monitors[kSnapAreaCapDefault];
    SnapArea area;
    SnapAreaInit(&area, monitors, kSnapAreaCapDefault);
    const int monitorCount = 1 + b.U8() % 3;
    for (int i = 0; i < monitorCount; ++i)
        SnapAreaAdd(&area, Rect(b));
    SnapRect startStorage[kSnapAreaCapDefault];
    SnapArea start;
    SnapAreaInit(&start, startStorage, kSnapAreaCapDefault);
    for (int i = 0; i < area.count; ++i)
        SnapAreaAdd(&start, area.rects[i]);
    const bool haveArea = b.U8() & 1;
    SnapCollect c;
    SnapCollectBegin(&c, &session.targets, flags, haveArea ? &area : nullptr);
    // What each window handed the full walk, for the walk with shortcuts below.
    struct Seen {
        SnapWindowFacts f;
        SnapRect bounds;
        SnapRect shape[kShapeCap];
        int count;
    };
    static Seen seen[48];
    int seenCount = 0;
    const int windows = b.U8() % 48;
    for (int i = 0; i < windows; ++i) {
        Seen& w = seen[seenCount++];
        SnapWindowFacts f = {};
        const uint8_t bits = b.U8();
        f.visible = bits & 1;
        f.isMoving = bits & 2;
        f.otherParent = bits & 4;
        f.ruleExcludes = bits & 8;
        f.windowRect = Rect(b);
        f.exStyle = b.U32();
        w.f = f;
        w.count = 0;
        const int verdict = SnapJudgeWindow(&c, f);
        if (verdict == kSnapStop) break;
        if (verdict == kSnapSkip) continue;
        SnapRect bounds = f.windowRect;
        if (bits & 16)
            SnapBoundsFromRegion(f.windowRect, b.U8() % 4, Rect(b), &bounds);
        else if (bits & 32)
            SnapBoundsFromFrame(f.windowRect, b.U8() & 1, Rect(b), &bounds);
        static SnapRect pieces[kMaxPieces];
        int count = 0;
        if ((bits & 64) && SnapNeedsShape(&c, f)) count = Region(&b, pieces, w.shape);
        w.bounds = bounds;
        w.count = count;
        if (!SnapCollectWindow(&c, verdict, f, bounds, count ? w.shape : nullptr, count)) break;
    }
    FuzzCheck(session.targets.count >= 0 && session.targets.count <= kSnapTargetCap);
    for (int i = 0; i < session.targets.count; ++i)
        FuzzCheck((session.targets.vis[i] & 0x80808080u) == 0);

    // The walk the Win32 side makes: it ends once nothing can change and skips a window whose
    // rectangle the free area does not reach. It must give the same list.
    static SnapTargetList quick;
    SnapCollect q;
    SnapCollectBegin(&q, &quick, flags, haveArea ? &start : nullptr);
    for (int i = 0; i < seenCount; ++i) {
        const Seen& w = seen[i];
        if (SnapCollectFinished(&q)) break;
        if (!w.f.visible || w.f.isMoving || w.f.otherParent) continue;
        if (SnapWindowUnseen(&q, w.f.windowRect)) continue;
        SnapWindowFacts f = w.f;
        if (!SnapNeedsExStyle(flags)) f.exStyle = 0;
        const int verdict = SnapJudgeWindow(&q, f);
        if (verdict == kSnapStop) break;
        if (verdict == kSnapSkip) continue;
        if (!SnapCollectWindow(&q, verdict, f, w.bounds, w.count ? w.shape : nullptr, w.count))
            break;
    }
    FuzzCheck(quick.count == session.targets.count);
    for (int i = 0; i < quick.count; ++i) {
        const SnapRect& x = quick.rect[i];
        const SnapRect& y = session.targets.rect[i];
        FuzzCheck(quick.vis[i] == session.targets.vis[i] && x.left == y.left && x.top == y.top &&
                  x.right == y.right && x.bottom == y.bottom);
    }

    // The moving window and its steps.
    const int32_t threshold = static_cast<int32_t>(b.U32() % 300) - 20;
    const uint32_t style = b.U32();
    const SnapRect windowRect = Rect(b);
    const int mode = b.U8() % 4;
    const SnapRect bounds = Rect(b);
    const SnapTrack track = {Point(b), Point(b)};
    SnapTargetList targets = session.targets;
    SnapSessionBegin(&session, flags, threshold, style, windowRect, mode, bounds, track);
    session.targets = targets;
    const int steps = b.U8() % 64;
    for (int i = 0; i < steps; ++i) {
        SnapStepInput in = {};
        const uint8_t bits = b.U8();
        in.kind = (bits & 1) ? kSnapSizing : kSnapMoving;
        in.edge = (bits & 2) ? b.U32() : b.U8() % 10;
        in.proposed = Rect(b);
        in.keyOverride = (bits & 4) != 0;
        in.cursor = Point(b);
        in.messagePos = {static_cast<int16_t>(b.U32()), static_cast<int16_t>(b.U32())};
        in.leftButton = (bits & 8) != 0;
        in.area = Rect(b);
        SnapRect out;
        const bool changed = SnapStep(&session, in, &out);
        if (in.keyOverride) FuzzCheck(!changed);
    }
    return 0;
}
