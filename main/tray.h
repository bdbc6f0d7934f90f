#pragma once
// The tray icon, portable part: which cells of the three strips make a picture, the tooltip
// text, the tray menu's rules, and the icon's add, retry and refresh sequence.
// Portable: no <windows.h>.
#include <cstdint>

#include "common/wchar16.h"

// ---- pictures ------------------------------------------------------------------------------

constexpr int kIconSize = 16;
constexpr int kDigitWidth = 8;
constexpr int kFullCellX = 80; // the 16-pixel cell of 100 and above in the digit strip
constexpr int kDigitStripWidth = 96;
constexpr int kMuteStripWidth = 32;
constexpr int kPrioStripWidth = 96;

// A 16 x 16 number picture: two 8-pixel halves, or one 16-pixel cell. A half at x < 0 is
// left in the transparent colour.
struct NumberPicture {
    bool full;  // one cell of 16 pixels at leftX
    int leftX;  // digit-strip x of the left half (-1: blank)
    int rightX; // digit-strip x of the right half
};
NumberPicture NumberPictureOf(int n);
// Mute-strip x of a mute state (0 not muted, 1 muted).
int MuteCellX(int muted);
// Priority-strip x of a priority level -2 ... 3; -1 for a level outside.
int PriorityCellX(int level);

// The picture of a volume change: the mute cell of `value` (0 or 1), the digits of the level
// `value`, or none when what it would show could not be read (the state icon then stays).
enum VolumePictureKind { VpNone, VpMute, VpLevel };
struct VolumePicture {
    VolumePictureKind kind;
    int value;
};
// A change of the mute state (`muteChanged`) or the level, with what the volume reads gave:
// negative when a read failed.
VolumePicture VolumePictureOf(bool muteChanged, int muted, int level);
// The hook's volume-key result code: kind in the top byte (1 the mute key), then 0x10000,
// then the low 16 bits of the volume call's result, 0xFFFF when the call failed.
VolumePicture VolumeKeyPictureOf(uint32_t result);

// ---- tooltip -------------------------------------------------------------------------------

constexpr int kTipCapacity = 64; // units, terminator included

// Room (units, terminator included) a name may take once `used` units of the tip are written:
// a mute name from the mixer leaves 8 for " (%d %%)", a volume name 6 for " %d %%", the mute
// word of the string table everything.
enum TipName { TipMixerMuteName, TipMuteWord, TipVolumeName };
int TooltipNameRoom(int used, TipName kind);

// The tooltip: "Kelo64", CR LF (a blank on systems up to major version 4), then the name
// (clipped to its room) and the level, " (%d %%)" when muted and " %d %%" otherwise. muted and
// level are what the volume reads gave: negative when a read failed, and then a failed mute
// read counts as not muted and a failed level read shows no level. Returns the length; buf
// holds kTipCapacity units.
int ComposeTooltip(WChar* buf, bool crlf, int muted, int level, const WChar* name, TipName kind);
// The length of "Kelo64" and its separator, where the name starts.
constexpr int kTipPrefixLength = 8;

// ---- menu ----------------------------------------------------------------------------------

// What the menu is built from.
struct TrayMenuFacts {
    uint32_t state;    // MainState
    uint32_t mapFlags; // MapFlags
    bool haveDll;
    bool haveDebugHook; // SetHookDebug bound
    uint32_t hookBlockMask;
    bool haveLLMouse; // SetHookLLMouse bound
};
struct TrayMenuItem {
    unsigned id;
    bool remove;
    bool grey;
    bool check;
};
constexpr int kTrayMenuItems = 10;
// Every command of the menu with what to do with it, in menu order.
void PlanTrayMenu(const TrayMenuFacts& facts, TrayMenuItem out[kTrayMenuItems]);

// A right click opens the menu only when the button went up within 2 pixels of where it went
// down.
bool IsMenuClick(int downX, int downY, int upX, int upY);
// The point that stands for "unknown" (IconPoint, MenuDownPoint).
constexpr int kNoPoint = 0x10000;
// A cursor within 1 pixel of IconPoint is over the icon.
bool IsNearIconPoint(int iconX, int iconY, int x, int y);

// ---- icon sequence -------------------------------------------------------------------------

constexpr unsigned kTimerIcon = 12;     // add or refresh
constexpr unsigned kTimerIconLast = 15; // 13 ... 15 retry
constexpr unsigned kIconRetryMs = 5000;
constexpr unsigned kIconPictureMs = 2000;
constexpr unsigned kIconWarnMs = 3000;
constexpr unsigned kIconSoonMs = 20;
constexpr unsigned kTrimAfterIconMs = 8000;

// What the icon timer asks of the shell and the timers.
class IconShell {
  public:
    // NIM_MODIFY to the state icon (101, or 102 while paused).
    virtual bool ShowStateIcon() = 0;
    // NIM_MODIFY without anything: is the icon still there?
    virtual bool Probe() = 0;
    // NIM_ADD with the callback, icon 101 (102 while a hotkey failed) and the tooltip.
    virtual bool Add() = 0;
    virtual void SetTimer(unsigned id, unsigned ms) = 0;

  protected:
    ~IconShell() = default;
};
// One tick of timer id (12 ... 15; the caller has killed it). Updates IconShown in *state.
void RunIconTimer(unsigned id, uint32_t* state, bool noTrayIcon, IconShell& shell);
