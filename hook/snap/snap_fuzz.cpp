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

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t U8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | U8();
        return v;
    }
    // Mostly screen-sized values, now and then anything at all.
    int32_t Coord() {
        const uint8_t kind = U8();
        if (kind < 200) return static_cast<int16_t>((U8() << 8) | U8()) / 8;
        return static_cast<int32_t>(U32());
    }
    SnapRect Rect() {
        SnapRect r;
        r.left = Coord();
        r.top = Coord();
        r.right = Coord();
        r.bottom = Coord();
        return r;
    }
    SnapPoint Point() {
        SnapPoint q;
        q.x = Coord();
        q.y = Coord();
        return q;
    }
};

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
int Region(Bytes* b, SnapRect* pieces, SnapRect* shape) {
    const int n = static_cast<int>(((b->U8() << 8) | b->U8()) % kMaxPieces);
    const bool banded = b->U8() & 1;
    // Banded pieces stay in the window's 16-bit space, so the bands below stay in range.
    int32_t y = static_cast<int16_t>((b->U8() << 8) | b->U8());
    for (int i = 0; i < n; ++i) {
        if (banded) {
            const int32_t h = b->U8() % 8;
            const int32_t left = static_cast<int16_t>((b->U8() << 8) | b->U8());
            pieces[i] = {left, y, left + b->U8() * 2, y + h};
            if (b->U8() & 1) y += h;
        } else {
            pieces[i] = b->Rect();
        }
    }
    static SnapRect original[kMaxPieces];
    for (int i = 0; i < n; ++i)
        original[i] = pieces[i];
    const int count = SnapShapeReduce(pieces, n, shape, kShapeCap);
    Check(count >= 0 && count <= kShapeCap && count <= n);
    for (int i = 0; i < count; ++i) {
        Check(!SnapRectEmpty(shape[i]));
        if (n <= 256) Check(Covered(shape[i], original, n));
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes b{data, size};
    const uint32_t flags = b.U32();

    // The target collection over the windows in Z order.
    static SnapSession session;
    SnapRect monitors[kSnapAreaCapDefault];
    SnapArea area;
    SnapAreaInit(&area, monitors, kSnapAreaCapDefault);
    const int monitorCount = 1 + b.U8() % 3;
    for (int i = 0; i < monitorCount; ++i)
        SnapAreaAdd(&area, b.Rect());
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
        f.windowRect = b.Rect();
        f.exStyle = b.U32();
        w.f = f;
        w.count = 0;
        const int verdict = SnapJudgeWindow(&c, f);
        if (verdict == kSnapStop) break;
        if (verdict == kSnapSkip) continue;
        SnapRect bounds = f.windowRect;
        if (bits & 16)
            SnapBoundsFromRegion(f.windowRect, b.U8() % 4, b.Rect(), &bounds);
        else if (bits & 32)
            SnapBoundsFromFrame(f.windowRect, b.U8() & 1, b.Rect(), &bounds);
        static SnapRect pieces[kMaxPieces];
        int count = 0;
        if ((bits & 64) && SnapNeedsShape(&c, f)) count = Region(&b, pieces, w.shape);
        w.bounds = bounds;
        w.count = count;
        if (!SnapCollectWindow(&c, verdict, f, bounds, count ? w.shape : nullptr, count)) break;
    }
    Check(session.targets.count >= 0 && session.targets.count <= kSnapTargetCap);
    for (int i = 0; i < session.targets.count; ++i)
        Check((session.targets.vis[i] & 0x80808080u) == 0);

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
    Check(quick.count == session.targets.count);
    for (int i = 0; i < quick.count; ++i) {
        const SnapRect& x = quick.rect[i];
        const SnapRect& y = session.targets.rect[i];
        Check(quick.vis[i] == session.targets.vis[i] && x.left == y.left && x.top == y.top &&
              x.right == y.right && x.bottom == y.bottom);
    }

    // The moving window and its steps.
    const int32_t threshold = static_cast<int32_t>(b.U32() % 300) - 20;
    const uint32_t style = b.U32();
    const SnapRect windowRect = b.Rect();
    const int mode = b.U8() % 4;
    const SnapRect bounds = b.Rect();
    const SnapTrack track = {b.Point(), b.Point()};
    SnapTargetList targets = session.targets;
    SnapSessionBegin(&session, flags, threshold, style, windowRect, mode, bounds, track);
    session.targets = targets;
    const int steps = b.U8() % 64;
    for (int i = 0; i < steps; ++i) {
        SnapStepInput in = {};
        const uint8_t bits = b.U8();
        in.kind = (bits & 1) ? kSnapSizing : kSnapMoving;
        in.edge = (bits & 2) ? b.U32() : b.U8() % 10;
        in.proposed = b.Rect();
        in.keyOverride = (bits & 4) != 0;
        in.cursor = b.Point();
        in.messagePos = {static_cast<int16_t>(b.U32()), static_cast<int16_t>(b.U32())};
        in.leftButton = (bits & 8) != 0;
        in.area = b.Rect();
        SnapRect out;
        const bool changed = SnapStep(&session, in, &out);
        if (in.keyOverride) Check(!changed);
    }
    return 0;
}
