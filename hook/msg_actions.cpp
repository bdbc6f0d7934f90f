/*
 * Turns the plain facts of a window message into an answer: which handler it has, which hit code
 * replaces its own, whether a click or command counts, which keys or selection to use. The
 * functions keep no state and write to nothing they are given, so they can be called in any order.
 * The volume-key functions read one five-word block: the on check gates the match, and the kind
 * that comes out selects the sign of the step and is packed into the result.
 */
#include "hook/msg_actions.h"

#include "common/config.h"
#include "hook/wheel_flags.h"

namespace {

struct MsgRow {
    uint32_t message;
    MsgActionKind kind;
};
// Scanned from the top, so a message listed twice would get the kind of its first row. Messages
// may share a kind: 0x00A4 and 0x00A6 both give MA_NCRBUTTONDOWN.
constexpr MsgRow kRows[] = {
    {0x0010, MA_CLOSE},         {0x00A1, MA_NCLBUTTONDOWN}, {0x00A3, MA_NCLBUTTONDBL},
    {0x00A4, MA_NCRBUTTONDOWN}, {0x00A5, MA_RBUTTONUP},     {0x00A6, MA_NCRBUTTONDOWN},
    {0x00A7, MA_NCMBUTTON},     {0x00A8, MA_NCMBUTTON},     {0x00A9, MA_NCMBUTTON},
    {0x0100, MA_KEYDOWN},       {0x0102, MA_CHAR},          {0x0112, MA_SYSCOMMAND},
    {0x0201, MA_LBUTTONDOWN},   {0x0204, MA_RBUTTONDOWN},   {0x0205, MA_RBUTTONUP},
    {0x0207, MA_MBUTTONDOWN},   {0x0208, MA_MBUTTONREPORT}, {0x0209, MA_MBUTTONREPORT},
    {0x0504, MA_STARTMENU},
};

constexpr uint32_t kNcMButtonUp = 0x00A8;
constexpr uint64_t kScSize = 0xF000, kScMove = 0xF010, kScMinimize = 0xF020, kScMaximize = 0xF030,
                   kScRestore = 0xF120;

} // namespace

MsgActionKind MsgActionFor(uint32_t message) {
    for (const MsgRow& r : kRows)
        if (r.message == message) return r.kind;
    return MA_NONE;
}

uint32_t NcLButtonHit(uint32_t hit, bool rolled, uint32_t style, bool frameDrag, bool rButtonDown) {
    // The guard comes before the frame drag so that the drag sees the corrected code. A rolled
    // window's HtTop (12) becomes HtNowhere (0), which the range 10 to 17 below leaves out, while
    // HtTopLeft (13) becomes HtLeft (10) and can still turn into a caption drag.
    if (rolled) {
        switch (hit) {
        case HtCaption:
        case HtMinButton:
            if (style & StyleMaximize) hit = HtNowhere;
            break;
        case HtMaxButton:
        case HtTop:
        case HtBottom:
            hit = HtNowhere;
            break;
        case HtTopLeft:
        case HtBottomLeft:
            hit = HtLeft;
            break;
        case HtTopRight:
        case HtBottomRight:
            hit = HtRight;
            break;
        default:
            break;
        }
    }
    if (frameDrag && rButtonDown &&
        ((hit >= HtLeft && hit <= HtBottomRight) || (hit == HtBorder && (style & StyleDlgFrame))))
        hit = HtCaption;
    return hit;
}

bool SysCommandBlocked(uint64_t command, bool rolled, bool maximized) {
    if (!rolled) return false;
    // These two are compared whole, so 0xF032 does not match here. The mask below drops the low
    // four bits, so 0xF012 counts as kScMove.
    if (command == kScSize || command == kScMaximize) return true;
    const uint64_t c = command & 0xFFF0;
    return maximized && (c == kScMove || c == kScMinimize || c == kScRestore);
}

bool RollClickApplies(uint32_t hit, uint32_t mainFlag, bool shift, bool ctrl, uint32_t style) {
    // Comparing with both style bits demands both at once; a nonzero test would accept a hidden
    // window that has the frame.
    return hit == HtCaption && (mainFlag & CaptionRoll) && !shift && !ctrl &&
           (style & (StyleVisible | StyleDlgFrame)) == (StyleVisible | StyleDlgFrame);
}

bool NcMButtonHitApplies(uint32_t hit) {
    return hit == HtCaption || hit == HtSysMenu || (hit >= HtMinButton && hit <= HtBorder) ||
           hit == HtClose;
}

bool NcMButtonToggles(uint32_t message, uint32_t hit, bool shift, bool ctrl) {
    return message == kNcMButtonUp && hit == HtCaption && !shift && !ctrl;
}

uint32_t ClientDragHit(uint32_t mainFlag, uint32_t keys, bool rightCtrlDown) {
    if (!(mainFlag & FrameDrag) || !(keys & MkRButton) || !rightCtrlDown) return 0;
    return (keys & MkShift) ? HtBottomRight : HtCaption;
}

uint32_t MButtonReportKeys(uint64_t wParam) {
    return static_cast<uint32_t>((wParam & 0xFF) | (((wParam >> 16) & 0xFF) << 8));
}

MButtonDownStep MButtonDownDecide(bool clickActivated, bool hasFocus, uint32_t mainFlag,
                                  uint32_t keys) {
    if (clickActivated || !hasFocus) return MBD_REPORT;
    if ((mainFlag & WheelClickUpFolder) && !(keys & (MkShift | MkControl)))
        return MBD_TRY_UP_FOLDER;
    return MBD_REPORT;
}

RenameSel RenameSelection(const WChar* text, int32_t len, int32_t selStart, int32_t selEnd,
                          int mode) {
    int32_t dot = -1;
    // A null text skips the loop and is treated as a name without a dot. The last dot wins:
    // "a.b.c" gives index 3, so the base is [0, 3) and the extension [4, 5).
    for (int32_t i = 0; text && i < len; ++i)
        if (text[i] == '.') dot = i;
    RenameSel all = {0, len, dot};
    if (dot < 0) return all;
    const RenameSel base = {0, dot, dot};
    const RenameSel ext = {dot + 1, len, dot};
    switch (mode) {
    case 0:
        // The current selection tells where the cycle stands: the extension leads to everything,
        // the base to the extension, and anything else, the whole name included, back to the base.
        if (selStart == dot + 1 && selEnd == len) return all;
        if (selStart == 0 && selEnd == dot) return ext;
        return base;
    case 1:
        return base;
    case 2:
        return ext;
    default:
        return all;
    }
}

UpFolderKeys UpFolderKeysFor(uint32_t osMajor, bool explorerFrame, bool alt) {
    // The shell reports the version it is manifested for: 6, 10 and whatever comes later.
    if (osMajor >= 6 && explorerFrame) return alt ? UFK_INPUT_LEFT : UFK_INPUT_ALT_UP;
    return alt ? UFK_POST_ALT_LEFT : UFK_POST_BACK;
}

bool VolumeKeysOn(const uint32_t hhk[5]) {
    return (hhk[0] & 1) && !(hhk[0] & 0x10000);
}

VolumeKeyKind VolumeKeyMatch(const uint32_t hhk[5], uint32_t vk, uint32_t mods) {
    if (!VolumeKeysOn(hhk)) return VK_KIND_NONE;
    // With no modifier held nothing matches, even a trigger word whose own modifier bits are zero.
    if (!((hhk[1] | hhk[2] | hhk[3]) & 0xFF) || !mods) return VK_KIND_NONE;
    struct Trigger {
        uint32_t word;
        VolumeKeyKind kind;
    };
    const Trigger order[] = {{hhk[3], VK_KIND_MUTE}, {hhk[2], VK_KIND_DOWN}, {hhk[1], VK_KIND_UP}};
    for (const Trigger& t : order)
        if ((t.word & 0xFF) == vk && ((t.word >> 8) & 0xF) == mods) return t.kind;
    return VK_KIND_NONE;
}

uint32_t VolumeKeyResult(VolumeKeyKind kind, bool called, int32_t callResult) {
    uint32_t r = static_cast<uint32_t>(kind) << 24;
    // The mask keeps a negative result out of the flag and kind bits: -1 adds 0xFFFF, not
    // 0xFFFFFFFF.
    if (called) r += 0x10000 + (static_cast<uint32_t>(callResult) & 0xFFFF);
    return r;
}

int32_t VolumeKeyStep(const uint32_t hhk[5], VolumeKeyKind kind) {
    // The step is signed (a negative one turns the keys round) and comes through shared
    // memory: kept to the range the settings file allows.
    int32_t step = static_cast<int32_t>(hhk[4]);
    step = step < -kVolumeKeyStepMax ? -kVolumeKeyStepMax
                                     : (step > kVolumeKeyStepMax ? kVolumeKeyStepMax : step);
    // Negating after the clamp cannot overflow, even for the lowest 32-bit word. Mute gets the
    // same sign as up.
    return kind == VK_KIND_DOWN ? -step : step;
}
