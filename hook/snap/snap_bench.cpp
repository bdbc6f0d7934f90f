// Cost of one snap step against a full target list, and of building the list at the start of a
// move. The step runs on every mouse move inside other programs' window procedures.
#include "hook/snap/snap_step.h"

#include <benchmark/benchmark.h>

namespace {

constexpr SnapRect kScreen = {0, 0, 1920, 1080};

// A cascade of overlapping windows, as on a busy desktop: each one 40 px right of and 30 px
// below the one above it.
SnapRect Cascade(int i) {
    const int32_t x = 20 + (i % 16) * 40 + (i / 16) * 900;
    const int32_t y = 20 + (i % 16) * 30;
    return {x, y, x + 600, y + 400};
}

void FillTargets(SnapSession* s) {
    SnapRect storage[kSnapAreaCapDefault];
    SnapArea area;
    SnapAreaInit(&area, storage, kSnapAreaCapDefault);
    SnapAreaAdd(&area, kScreen);
    SnapCollect c;
    SnapCollectBegin(&c, &s->targets, s->flags | SnapHide, &area);
    // SnapHide stores all 32 whatever covers them, so the step sees a full list.
    for (int i = 0; i < kSnapTargetCap; ++i) {
        SnapWindowFacts f{true, false, false, Cascade(i), 0, false};
        SnapCollectWindow(&c, SnapJudgeWindow(&c, f), f, f.windowRect, nullptr, 0);
    }
}

void StepBench(benchmark::State& state, uint32_t flags, bool sizing) {
    SnapSession s;
    const SnapRect start = {700, 600, 1000, 800};
    SnapSessionBegin(&s, flags, 10, 0, start, 0, {}, {{120, 40}, {0, 0}});
    FillTargets(&s);
    if (s.targets.count != kSnapTargetCap) state.SkipWithError("target list not full");
    SnapStepInput in{
        sizing ? kSnapSizing : kSnapMoving, 8, start, false, {750, 610}, {750, 610}, true, kScreen};
    SnapRect out;
    SnapStep(&s, in, &out);
    int32_t dx = 0;
    for (auto _ : state) {
        // Sweep the cursor over the cascade so that snaps and misses alternate.
        dx = (dx + 7) % 600;
        in.cursor = {750 - dx, 610 - dx / 2};
        in.proposed = {700 - dx, 600 - dx / 2, 1000 - dx, 800 - dx / 2};
        if (sizing) in.proposed = {700, 600, 1000 + dx / 4, 800 + dx / 8};
        benchmark::DoNotOptimize(SnapStep(&s, in, &out));
        benchmark::DoNotOptimize(out);
    }
}

void BM_StepMove32(benchmark::State& state) {
    StepBench(state, Snap, false);
}
void BM_StepMoveInside32(benchmark::State& state) {
    StepBench(state, Snap | SnapInside, false);
}
void BM_StepSize32(benchmark::State& state) {
    StepBench(state, Snap | SnapInside, true);
}

// The whole collection for n windows of a cascade over two monitors: judging, edge visibility
// against the free area and the subtraction of each window.
void BM_Collect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SnapTargetList list;
    SnapRect storage[kSnapAreaCapDefault];
    int stored = 0;
    for (auto _ : state) {
        SnapArea area;
        SnapAreaInit(&area, storage, kSnapAreaCapDefault);
        SnapAreaAdd(&area, {0, 0, 1920, 1080});
        SnapAreaAdd(&area, {1920, 0, 3840, 1080});
        SnapCollect c;
        SnapCollectBegin(&c, &list, Snap, &area);
        for (int i = 0; i < n; ++i) {
            SnapWindowFacts f{true, false, false, Cascade(i), 0, false};
            const int v = SnapJudgeWindow(&c, f);
            if (v == kSnapStop) break;
            if (!SnapCollectWindow(&c, v, f, f.windowRect, nullptr, 0)) break;
        }
        stored = list.count;
        benchmark::DoNotOptimize(list);
    }
    state.counters["stored"] = stored;
}

} // namespace

BENCHMARK(BM_StepMove32);
BENCHMARK(BM_StepMoveInside32);
BENCHMARK(BM_StepSize32);
BENCHMARK(BM_Collect)->Arg(32)->Arg(64)->Arg(128);

BENCHMARK_MAIN();
