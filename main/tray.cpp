/*
 * Turns volume, mute, priority and program state into numbers, text and flags that a window layer
 * can put on screen, and decides what each tick of the icon timer does. The picture functions give
 * x offsets into the bitmap strips, the tooltip grows piece by piece in one fixed buffer, and the
 * menu plan is an array of flags. RunIconTimer reaches the shell through IconShell and keeps the
 * outcome in IconShown, the bit from which its next tick starts.
 */
#include "main/tray.h"

#include "common/config.h"
#include "common/strutil.h"
#include "main/main_state.h"

NumberPicture NumberPictureOf(int n) {
    // The -1 only fills rightX: one full cell has no right half.
    if (n >= 100) return {true, kFullCellX, -1};
    if (n < 0) n = 0;
    if (n < 10) return {false, -1, n * kDigitWidth};
    // 42 gives 4 * 8 = 32 for the left half and 2 * 8 = 16 for the right.
    return {false, (n / 10) * kDigitWidth, (n % 10) * kDigitWidth};
}

int MuteCellX(int muted) {
    return muted ? kIconSize : 0;
}

int PriorityCellX(int level) {
    if (level < -2 || level > 3) return -1;
    // Level -2 is the first cell, so 0 lies at 32 and 3 at 80.
    return (level + 2) * kIconSize;
}

VolumePicture VolumePictureOf(bool muteChanged, int muted, int level) {
    if (muteChanged) return muted < 0 ? VolumePicture{VpNone, 0} : VolumePicture{VpMute, muted > 0};
    return level < 0 ? VolumePicture{VpNone, 0} : VolumePicture{VpLevel, level};
}

VolumePicture VolumeKeyPictureOf(uint32_t result) {
    // Tested before the mute range, because a failed mute key, 0x0101FFFF, lies in that range too
    // and would show as muted.
    if ((result & 0xFFFF) == 0xFFFF) return {VpNone, 0};
    if (result >= 0x01000000 && result <= 0x01FFFFFF) return {VpMute, (result & 0xFF) != 0};
    return {VpLevel, static_cast<int>(result & 0xFF)};
}

int TooltipNameRoom(int used, TipName kind) {
    int left = kTipCapacity - used;
    int room = kind == TipMixerMuteName ? left - 8 : kind == TipVolumeName ? left - 6 : left;
    return room < 0 ? 0 : room;
}

namespace {

// `room` is an end position counted from the start of buf, terminator included, not the space
// left. Null text adds nothing, but the terminator is still written.
int Append(WChar* buf, int len, int room, const WChar* text) {
    for (; text && *text && len < room - 1; ++text)
        buf[len++] = *text;
    buf[len] = 0;
    return len;
}

int AppendNumber(WChar* buf, int len, int value) {
    WChar dec[kDecCapacity];
    FormatDecW(value, dec);
    return Append(buf, len, kTipCapacity, dec);
}

} // namespace

int ComposeTooltip(WChar* buf, bool crlf, int muted, int level, const WChar* name, TipName kind) {
    int len = Append(buf, 0, kTipCapacity, KW("Kelo64"));
    len = Append(buf, len, kTipCapacity, crlf ? KW("\r\n") : KW(" "));
    int room = TooltipNameRoom(len, kind);
    // Adding len turns the room of the name into the end position that Append takes.
    len = Append(buf, len, len + room, name);
    // A level that could not be read is not shown: a wrong figure would be believed.
    if (level < 0) return len;
    len = Append(buf, len, kTipCapacity, muted > 0 ? KW(" (") : KW(" "));
    len = AppendNumber(buf, len, level);
    return Append(buf, len, kTipCapacity, muted > 0 ? KW(" %)") : KW(" %"));
}

void PlanTrayMenu(const TrayMenuFacts& f, TrayMenuItem out[kTrayMenuItems]) {
    static const unsigned kOrder[kTrayMenuItems] = {
        CmdPause,    CmdWheelRules,   CmdWindowRules,    CmdButtonRemap, CmdDebugHook,
        CmdSettings, CmdRuleSettings, CmdButtonSettings, CmdAbout,       CmdExit};
    for (int i = 0; i < kTrayMenuItems; ++i) {
        TrayMenuItem& item = out[i];
        item = {kOrder[i], false, false, false};
        switch (item.id) {
        case CmdPause:
            item.grey = !f.haveDll;
            item.check = (f.state & Paused) != 0;
            break;
        case CmdWheelRules:
        case CmdWindowRules: {
            bool wheel = item.id == CmdWheelRules;
            uint32_t image = wheel ? MapWheelImage : MapWndImage;
            uint32_t on = wheel ? MapWheelRulesOn : MapWndRulesOn;
            // Without a rule image the item is grey, and the check below then ignores the on flag.
            item.grey = !f.haveDll || !(f.mapFlags & image);
            item.check = !item.grey && (f.mapFlags & on);
            break;
        }
        case CmdButtonRemap:
            item.remove = !f.haveLLMouse;
            item.grey = !f.haveDll;
            item.check = (f.state & LLMouseHookOn) != 0;
            break;
        case CmdDebugHook:
            item.remove = !f.haveDebugHook || f.hookBlockMask == 0;
            item.grey = !f.haveDll;
            item.check = (f.state & DebugHookOn) != 0;
            break;
        case CmdSettings:
        case CmdRuleSettings:
            item.grey = (f.state & HotkeysOff) != 0;
            break;
        case CmdAbout:
            item.check = (f.state & AboutShown) != 0;
            break;
        default:
            break;
        }
    }
}

namespace {
int Distance(int a, int b) {
    return a > b ? a - b : b - a;
}
} // namespace

bool IsMenuClick(int downX, int downY, int upX, int upY) {
    return Distance(downX, upX) <= 2 && Distance(downY, upY) <= 2;
}

bool IsNearIconPoint(int iconX, int iconY, int x, int y) {
    return Distance(iconX, x) <= 1 && Distance(iconY, y) <= 1;
}

void RunIconTimer(unsigned id, uint32_t* state, bool noTrayIcon, IconShell& shell) {
    if (*state & IconShown) {
        if (shell.ShowStateIcon()) {
            shell.SetTimer(kTimerTrim, kTrimAfterIconMs);
            return;
        }
        *state &= ~IconShown;
    }
    if (noTrayIcon) return;
    // Timer 12 adds at once; a retry looks first, since the icon may be there although the last
    // add reported failure.
    bool there = id > kTimerIcon && shell.Probe();
    if (!there && !shell.Add()) {
        // Timers 12, 13 and 14 each start the next one, so an add is tried at most four times in a
        // row.
        if (id < kTimerIconLast) shell.SetTimer(id + 1, kIconRetryMs);
        return;
    }
    *state |= IconShown;
    // The icon was added with the warning picture; timer 12 now finds IconShown set and replaces
    // it with the state icon.
    if (*state & HotkeyFailed) shell.SetTimer(kTimerIcon, kIconWarnMs);
}
