// The main program's reading of the hooks' reports, whose message parameters any process can
// post: the scroll and size reports and their tip texts (against plain decimal texts built in
// full, then cut as the tips cut them), and the remapping report with its pointer speed, run
// as a series of reports over the speed the system holds (a release or cancel always brings the
// user's speed back).
// fuzz-max-len: 4096 (a few dozen reports)
#include <cstdint>
#include <string>
#include <vector>

#include "main/remap_report.h"
#include "main/tips.h"
#include "tests/fuzz_input.h"

namespace {

// Appends a number whole when it fits below cap; nothing of it otherwise.
bool AppendWhole(std::string* s, int cap, const std::string& piece) {
    if (static_cast<int>(s->size() + piece.size()) >= cap) return false;
    *s += piece;
    return true;
}
// Appends as much of a text as fits below cap; true when all of it did.
bool AppendCut(std::string* s, int cap, const std::string& piece) {
    for (char c : piece) {
        if (static_cast<int>(s->size()) + 1 >= cap) return false;
        *s += c;
    }
    return true;
}

void CheckText(const std::vector<WChar>& out, int n, int cap, const std::string& want) {
    FuzzCheck(n == static_cast<int>(want.size()) && n < cap);
    for (int i = 0; i < n; ++i)
        FuzzCheck(out[static_cast<size_t>(i)] == static_cast<WChar>(want[static_cast<size_t>(i)]));
    FuzzCheck(out[static_cast<size_t>(n)] == 0);
    FuzzCheck(out[static_cast<size_t>(cap)] == 0x7777); // nothing past the buffer
}

void CheckScroll(FuzzInput& in) {
    const uint64_t wParam = in.U64();
    const ScrollReport r = DecodeScrollReport(wParam);
    FuzzCheck(r.code == ((wParam >> 16) & 0xF) && r.bar == ((wParam >> 24) & 0xF));

    const int position = in.I32();
    ScrollRange range{in.I32(), in.I32(), in.I32(), in.Bit()};
    if (in.Bit()) range.min = 0;
    const int cap = in.U8() % 40;
    std::vector<WChar> out(static_cast<size_t>(cap) + 1, 0x7777);
    const int n = ScrollTipText(position, range, cap ? out.data() : nullptr, cap);
    std::string want;
    if (cap >= 1 && AppendWhole(&want, cap, std::to_string(position)) && range.known &&
        range.min == 0 && AppendCut(&want, cap, "/"))
        AppendWhole(&want, cap,
                    std::to_string(static_cast<long long>(range.max) -
                                   (range.page > 0 ? range.page : 1) + 1));
    if (cap >= 1)
        CheckText(out, n, cap, want);
    else
        FuzzCheck(n == 0);

    const TipRect w{in.I32() / 4, in.I32() / 4, in.I32() / 4, in.I32() / 4};
    ScrollTipAnchor(r.bar, w, in.Bit(), in.I32(), in.I32()); // defined for any report (UBSan)
}

void CheckSize(FuzzInput& in) {
    const uint32_t packed = in.U32();
    const int cap = in.U8() % 20;
    std::vector<WChar> out(static_cast<size_t>(cap) + 1, 0x7777);
    const int n = SizeTipText(packed, cap ? out.data() : nullptr, cap);
    std::string want;
    if (cap >= 1 && AppendWhole(&want, cap, std::to_string(packed & 0xFFFF)) &&
        AppendCut(&want, cap, " x "))
        AppendWhole(&want, cap, std::to_string(packed >> 16));
    if (cap >= 1)
        CheckText(out, n, cap, want);
    else
        FuzzCheck(n == 0);
}

bool IsDown(unsigned m) {
    return m == 0x201 || m == 0x204 || m == 0x207 || m == 0x20B;
}
bool IsUp(unsigned m) {
    return m == 0x202 || m == 0x205 || m == 0x208 || m == 0x20C;
}

// A series of remapping reports over the system's speed, as the main program carries them out.
void CheckRemap(FuzzInput& in) {
    const uint32_t wanted = in.U8() % 22;
    const uint32_t user = 1 + in.U8() % 20;
    uint32_t current = user;
    uint32_t saved = 0;
    static constexpr unsigned kMessages[] = {0x201, 0x202, 0x204, 0x205, 0x207, 0x208,
                                             0x20B, 0x20C, 0x1F,  0x200, 0x20A};
    for (int i = 0; i < 32 && in.n; ++i) {
        uint64_t wParam = in.U64();
        const uint64_t lParam = in.U64();
        if (in.Bit()) // real messages most of the time, anything now and then
            wParam =
                (wParam & ~0xFFFFull) | kMessages[in.U8() % (sizeof kMessages / sizeof *kMessages)];
        const RemapReport r = DecodeRemapReport(wParam, lParam);
        FuzzCheck(r.entry == ((wParam >> 16) & 0xFFFF) && r.message == (wParam & 0xFFFF));
        FuzzCheck(r.x >= -32768 && r.x <= 32767 && r.y >= -32768 && r.y <= 32767);
        FuzzCheck(static_cast<uint16_t>(r.x) == (lParam & 0xFFFF) &&
                  static_cast<uint16_t>(r.y) == ((lParam >> 16) & 0xFFFF));
        FuzzCheck(RemapRunsEntry(r) == (r.entry < 8 && r.message != 0x1F));

        switch (RemapSpeedChange(r.message, wanted, current, saved)) {
        case SpeedApply:
            FuzzCheck(wanted && IsDown(r.message) && current != wanted);
            saved = current;
            current = wanted;
            break;
        case SpeedRestore:
            FuzzCheck(wanted && saved && (IsUp(r.message) || r.message == 0x1F));
            current = saved;
            saved = 0;
            break;
        case SpeedKeep:
            FuzzCheck(!wanted ||
                      (IsDown(r.message) ? current == wanted
                                         : !saved || !(IsUp(r.message) || r.message == 0x1F)));
            break;
        }
        FuzzCheck(current == user || current == wanted);
    }
    // Whatever came before, a cancel leaves the user's own speed.
    const SpeedChange last = RemapSpeedChange(0x1F, wanted, current, saved);
    if (last == SpeedRestore) current = saved;
    FuzzCheck(current == user);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    CheckScroll(in);
    CheckSize(in);
    CheckRemap(in);
    return 0;
}
