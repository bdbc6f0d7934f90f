// The Z-order search over arbitrary window lists (children of other parents, topmost windows in
// any order, windows that do not qualify, the window itself qualifying or not), in each mode,
// against a plain reading of the whole list: the band's qualifying windows from the top, then
// the first, the last, or the neighbour of the window. Stopping early never changes the answer.
// fuzz-max-len: 1024 (a desktop of a few hundred windows)
#include <cstdint>
#include <vector>

#include "main/zorder.h"
#include "tests/fuzz_input.h"

namespace {

uintptr_t Reference(const std::vector<ZCandidate>& list, uintptr_t target, int mode,
                    bool topmostBand) {
    std::vector<uintptr_t> band;
    for (const ZCandidate& c : list) {
        if (!c.sameParent) continue;
        if (topmostBand && !c.topmost)
            break; // the topmost windows come first; the band ends with them
        if (c.topmost == topmostBand && c.matches) band.push_back(c.wnd);
    }
    size_t at = band.size();
    for (size_t i = 0; i < band.size(); ++i)
        if (band[i] == target) at = i;
    switch (mode) {
    case ZTop:
        return band.empty() ? 0 : band.front();
    case ZBottom:
        return band.empty() ? 0 : band.back();
    case ZBelow:
    case ZBelowChild:
        return at == band.size() ? 0 : at + 1 < band.size() ? band[at + 1] : target;
    case ZAbove:
        return at == band.size() || at == 0 ? 0 : band[at - 1];
    default:
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int mode = in.U8() % 7;
    const bool topmostBand = in.Bit();
    const uint16_t pick = in.U16();
    std::vector<ZCandidate> list;
    while (in.n && list.size() < 400) {
        const uint8_t facts = in.U8();
        // Handles are unique and never 0, as the system's are.
        list.push_back({list.size() + 1, (facts & 1) != 0, (facts & 2) != 0, (facts & 4) != 0});
    }
    const uintptr_t target = list.empty() ? 1 : 1 + pick % list.size();
    ZOrderScan scan = ZOrderScanStart(target, mode, topmostBand);
    for (const ZCandidate& c : list)
        if (!ZOrderScanStep(&scan, c)) break;
    FuzzCheck(ZOrderScanResult(scan) == Reference(list, target, mode, topmostBand));
    return 0;
}
