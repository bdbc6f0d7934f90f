// Cost of the remapping decision per mouse event, as the low-level hook pays it on the worker
// thread before the input goes on: a press and its release converted by the last of eight
// entries, a wheel turn that no entry converts, and a pointer move with the movement wheel on.
#include <benchmark/benchmark.h>

#include "hook/remap.h"

namespace {

LLBlock EightEntries() {
    LLBlock b = {};
    b.SetNum = 8;
    for (uint32_t i = 0; i < 7; ++i) // conditions that are not met
        b.Entry[i] = {TrigEnabled | (uint32_t{SrcX1} << 12) | TrigCtrl | (TrigLButton << (i % 2)),
                      0x41 + i};
    b.Entry[7] = {TrigEnabled | TrigSuppress | (uint32_t{SrcX1} << 12), 0x0000064B};
    return b;
}

void BM_PressAndReleaseLastEntry(benchmark::State& state) {
    const LLBlock b = EightEntries();
    RemapState st = {};
    const RemapInput press = RemapClassify(MsgXButtonDown, 0x00010000);
    const RemapInput release = RemapClassify(MsgXButtonUp, 0x00010000);
    RemapFacts f = {MsgXButtonDown, 0, 100, 200, false};
    RemapOutcome out;
    for (auto _ : state) {
        RemapEvent(b, &st, press, f, true, &out);
        benchmark::DoNotOptimize(out);
        RemapEvent(b, &st, release, f, true, &out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(2 * state.iterations());
}

void BM_WheelNoEntry(benchmark::State& state) {
    const LLBlock b = EightEntries();
    RemapState st = {};
    const RemapInput turn = RemapClassify(MsgWheel, 0xFF880000);
    RemapFacts f = {MsgWheel, TrigShift, 100, 200, false};
    RemapOutcome out;
    for (auto _ : state) {
        RemapEvent(b, &st, turn, f, true, &out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MoveWheel(benchmark::State& state) {
    LLBlock b = {};
    b.MmvwlFlags = 0x3;
    b.WheelVKey = 0x78;
    b.Wheel[0] = {20, 20};
    b.Wheel[1] = {120, 120};
    RemapMoveState st = {400, 300, 0, 0, false, false};
    RemapWheelEvents w;
    int32_t y = 0;
    for (auto _ : state) {
        y = (y + 7) & 63;
        benchmark::DoNotOptimize(RemapMoveToWheel(b, &st, true, 400, 300 - y, &w));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PressAndReleaseLastEntry);
BENCHMARK(BM_WheelNoEntry);
BENCHMARK(BM_MoveWheel);
BENCHMARK_MAIN();
