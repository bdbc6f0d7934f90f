// The message hook's decisions other than the wheel, with the facts other programs hand it:
// any message, hit code, style, command and key word, the text and selection of another
// program's edit box, and the volume-key words of the shared settings block. Checks what each
// decision may answer: a rolled window is never sized or maximized, the rename selection stays
// within the text and cycles base name, extension, everything, and a volume step stays within
// the settings file's range.
// fuzz-max-len: 4096 (a file name in an edit box and a few words)
#include <cstdint>
#include <vector>

#include "common/config.h"
#include "hook/msg_actions.h"
#include "hook/wheel_flags.h"
#include "tests/fuzz_input.h"

namespace {

void CheckHits(FuzzInput& in) {
    const uint32_t message = in.Bit() ? 0x00A0 + in.U8() % 0x70 : in.U32();
    const MsgActionKind kind = MsgActionFor(message);
    FuzzCheck(kind >= MA_NONE && kind <= MA_STARTMENU);

    const uint32_t hit = in.Bit() ? in.U8() % 24 : in.U32();
    const bool rolled = in.Bit(), frameDrag = in.Bit(), rButton = in.Bit();
    const uint32_t style = in.U32();
    const uint32_t h = NcLButtonHit(hit, rolled, style, frameDrag, rButton);
    if (rolled)
        // A rolled window's frame neither grows upward nor downward, and it is not maximized.
        FuzzCheck(h != HtTop && h != HtBottom && h != HtMaxButton && h != HtTopLeft &&
                  h != HtTopRight && h != HtBottomLeft && h != HtBottomRight);
    if (!frameDrag || !rButton) FuzzCheck(rolled || h == hit);
    if (h != hit) FuzzCheck(h == HtNowhere || h == HtLeft || h == HtRight || h == HtCaption);

    const uint64_t command = in.Bit() ? 0xF000 + (in.U8() << 4) + in.U8() % 16 : in.U64();
    const bool maximized = in.Bit();
    const bool blocked = SysCommandBlocked(command, rolled, maximized);
    if (!rolled) FuzzCheck(!blocked);
    if (rolled && (command == 0xF000 || command == 0xF030)) FuzzCheck(blocked);

    const uint32_t mainFlag = in.U32();
    const bool shift = in.Bit(), ctrl = in.Bit();
    if (RollClickApplies(hit, mainFlag, shift, ctrl, style))
        FuzzCheck(hit == HtCaption && !shift && !ctrl && (mainFlag & CaptionRoll));
    if (NcMButtonToggles(message, hit, shift, ctrl)) FuzzCheck(NcMButtonHitApplies(hit));

    const uint32_t keys = in.U32();
    const uint32_t drag = ClientDragHit(mainFlag, keys, in.Bit());
    FuzzCheck(drag == 0 || drag == HtCaption || drag == HtBottomRight);
    if (drag) FuzzCheck((mainFlag & FrameDrag) && (keys & MkRButton));

    const uint64_t wParam = in.U64();
    FuzzCheck(MButtonReportKeys(wParam) <= 0xFFFF);
    const MButtonDownStep step = MButtonDownDecide(in.Bit(), in.Bit(), mainFlag, keys);
    FuzzCheck(step == MBD_REPORT || step == MBD_TRY_UP_FOLDER);
    const UpFolderKeys up = UpFolderKeysFor(in.U32(), in.Bit(), in.Bit());
    FuzzCheck(up >= UFK_INPUT_ALT_UP && up <= UFK_POST_ALT_LEFT);
}

void CheckRename(FuzzInput& in) {
    std::vector<WChar> text = in.Text(600);
    // Dots are rare in random units: plant some.
    for (int i = in.U8() % 4; i > 0 && text.size() > 1; --i)
        text[in.U16() % (text.size() - 1)] = '.';
    const int32_t len = static_cast<int32_t>(text.size()) - 1;
    const int32_t start = in.Bit() ? in.I32() : in.U16() % (len + 2);
    const int32_t end = in.Bit() ? in.I32() : in.U16() % (len + 2);
    const int mode = in.I32();
    int32_t dot = -1;
    for (int32_t i = 0; i < len; ++i)
        if (text[static_cast<size_t>(i)] == '.') dot = i;
    const RenameSel s = RenameSelection(text.data(), len, start, end, mode);
    FuzzCheck(s.dot == dot);
    FuzzCheck(0 <= s.start && s.start <= s.end && s.end <= len);
    // F2 again and again: base name, extension, everything, base name.
    if (dot >= 0) {
        const RenameSel base = RenameSelection(text.data(), len, s.start, s.end, 1);
        const RenameSel ext = RenameSelection(text.data(), len, base.start, base.end, 0);
        const RenameSel all = RenameSelection(text.data(), len, ext.start, ext.end, 0);
        const RenameSel again = RenameSelection(text.data(), len, all.start, all.end, 0);
        FuzzCheck(base.start == 0 && base.end == dot);
        FuzzCheck(ext.start == dot + 1 && ext.end == len);
        FuzzCheck(all.start == 0 && all.end == len);
        FuzzCheck(again.start == base.start && again.end == base.end);
    } else {
        FuzzCheck(s.start == 0 && s.end == len);
    }
    const RenameSel none = RenameSelection(nullptr, 0, start, end, mode);
    FuzzCheck(none.start == 0 && none.end == 0 && none.dot == -1);
}

void CheckVolumeKeys(FuzzInput& in) {
    uint32_t hhk[5];
    for (uint32_t& w : hhk)
        w = in.U32();
    if (in.Bit()) // keys on and the settings program closed, as most of the time
        hhk[0] = (hhk[0] | 1) & ~0x10000u;
    const uint32_t vk = in.Bit() ? hhk[1 + in.U8() % 3] & 0xFF : in.U32();
    const uint32_t mods = in.Bit() ? (hhk[1 + in.U8() % 3] >> 8) & 0xF : in.U32();
    const VolumeKeyKind kind = VolumeKeyMatch(hhk, vk, mods);
    FuzzCheck(kind <= VK_KIND_UP);
    if (kind != VK_KIND_NONE) {
        FuzzCheck(VolumeKeysOn(hhk) && mods);
        const uint32_t word = hhk[kind == VK_KIND_MUTE ? 3 : kind == VK_KIND_DOWN ? 2 : 1];
        FuzzCheck((word & 0xFF) == vk && ((word >> 8) & 0xF) == mods);
    }
    for (VolumeKeyKind k : {VK_KIND_MUTE, VK_KIND_DOWN, VK_KIND_UP}) {
        const int32_t step = VolumeKeyStep(hhk, k);
        FuzzCheck(step >= -kVolumeKeyStepMax && step <= kVolumeKeyStepMax);
    }
    FuzzCheck(VolumeKeyStep(hhk, VK_KIND_DOWN) == -VolumeKeyStep(hhk, VK_KIND_UP));
    const bool called = in.Bit();
    const int32_t result = in.I32();
    const uint32_t r = VolumeKeyResult(kind, called, result);
    FuzzCheck(r >> 24 == kind && ((r >> 16) & 0xFF) == (called ? 1u : 0u));
    FuzzCheck((r & 0xFFFF) == (called ? (static_cast<uint32_t>(result) & 0xFFFF) : 0u));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    CheckHits(in);
    CheckRename(in);
    CheckVolumeKeys(in);
    return 0;
}
