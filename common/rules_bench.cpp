// Reading a rule file of the largest size that is accepted and building its image: what the
// main program does at start-up and after each edit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/heap.h"
#include "common/rules.h"

namespace {

std::string LargeFile() {
    std::string text;
    for (int i = 0; text.size() < 65000; ++i) {
        std::string cls = "WindowClass" + std::to_string(i);
        text += "0x00E1|0x00000001|0|Title " + std::to_string(i) + "|-1|program" +
                std::to_string(i) + ".exe|" + std::to_string(cls.size()) + "|" + cls + "\r\n";
    }
    return text;
}

void BM_ParseAndBuildImage(benchmark::State& state) {
    const std::string file = LargeFile();
    int rules = 0;
    uint32_t size = 0;
    for (auto _ : state) {
        std::vector<char> text(file.begin(), file.end());
        text.push_back(0);
        RuleRecord* recs = nullptr;
        rules = ParseRuleBuffer(text.data(), &recs);
        size = RuleImageSize(recs, rules, nullptr);
        std::vector<uint8_t> image(size);
        benchmark::DoNotOptimize(FillRuleImage(recs, rules, image.data(), size));
        HeapFreeBytes(recs);
    }
    state.counters["rules"] = rules;
    state.counters["image_bytes"] = size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(file.size()));
}

} // namespace

BENCHMARK(BM_ParseAndBuildImage);
BENCHMARK_MAIN();
