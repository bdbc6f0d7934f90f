// Cost of one lookup on a wheel turn: an image of typical and of large size, the window
// matching the last rule or none.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/rules.h"
#include "hook/rule_match.h"

namespace {

std::vector<uint8_t> MakeImage(int rules) {
    std::string text;
    for (int i = 0; i < rules; ++i) {
        // The class follows its own length in the rule line, so the two must change together: rule
        // 10 ends in 13|WindowClass10.
        std::string cls = "WindowClass" + std::to_string(i);
        text += "0x00E1|0x00000001|0|Title " + std::to_string(i) + "|-1|program" +
                std::to_string(i) + ".exe|" + std::to_string(cls.size()) + "|" + cls + "\r\n";
    }
    std::vector<RuleRecord> recs(static_cast<size_t>(rules));
    int n = ParseRuleText(text.data(), recs.data(), rules);
    std::vector<uint8_t> image(RuleImageSize(recs.data(), n, nullptr));
    FillRuleImage(recs.data(), n, image.data(), static_cast<uint32_t>(image.size()));
    return image;
}

// Class and title fit the last rule either way; only the program number differs. With 10 rules a
// hit asks for program9.exe, a miss for program10.exe, which no rule names.
void Lookup(benchmark::State& state, bool hit) {
    const int rules = static_cast<int>(state.range(0));
    std::vector<uint8_t> image = MakeImage(rules);
    std::string cls = "WindowClass" + std::to_string(rules - 1);
    std::string title = "Title " + std::to_string(rules - 1);
    std::string path =
        "C:\\Program Files\\App\\program" + std::to_string(hit ? rules - 1 : rules) + ".exe";
    // Zeroed facts leave the child style unset, so the lookup skips the identifier test.
    RuleWindowFacts f{};
    f.cls = cls.c_str();
    f.clsLen = static_cast<int>(cls.size());
    f.title = title.c_str();
    f.titleLen = static_cast<int>(title.size());
    f.path = path.c_str();
    f.pathLen = static_cast<int>(path.size());
    // Index just past the last backslash, 21 here, where a rule's bare file name is compared from.
    f.pathNamePos = static_cast<int>(path.rfind('\\') + 1);
    uint32_t value = 0;
    // The image is built before the loop and stays untimed; without an index, no record is skipped
    // by class key.
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchRuleImage(image.data(), image.size(), &f, &value, nullptr));
    state.counters["image_bytes"] = static_cast<double>(image.size());
}

void BM_MatchLastRule(benchmark::State& state) {
    Lookup(state, true);
}
void BM_MatchNone(benchmark::State& state) {
    Lookup(state, false);
}

} // namespace

// Each Arg is the rule count that Lookup reads through range(0).
BENCHMARK(BM_MatchLastRule)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_MatchNone)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK_MAIN();
