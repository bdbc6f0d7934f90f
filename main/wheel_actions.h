#pragma once
// Wheel and middle-click actions of the main program, portable part: where a wheel turn sets
// the volume and by how much, which title-bar spots a turn or a middle click acts on, the
// translucency steps, and when the mouse has left a window taken by the wheel.
// Portable: no <windows.h>.
#include <cstdint>

#include "common/wheel_notch.h"

// Key state bits of a wheel report (MK_SHIFT, MK_CONTROL).
constexpr unsigned kKeyShift = 0x4;
constexpr unsigned kKeyCtrl = 0x8;

// What the main program knows about a wheel turn when it decides on the volume.
struct WheelVolumeFacts {
    uint32_t mainFlag;
    int volStep;
    unsigned keys;    // kKeyShift, kKeyCtrl
    int delta;        // positive: forward
    bool overDesktop; // the top-level window under the cursor is the desktop
    bool overTaskbar; // ... is the taskbar
    bool inTrayArea;  // the window under the cursor is the notification area or inside it
    bool nearIcon;    // within 1 pixel of the tray icon's last point ...
    bool inTaskbar;   // ... and the window at the cursor is a child of the taskbar
};
// The volume step of the turn, or 0 when it does not set the volume.
int WheelVolumeStep(const WheelVolumeFacts& f);

// Every wheel action steps once per whole notch: the deltas of high-resolution wheels add up
// as in the scroll conversion, in one rest for all the actions (a turn elsewhere drops it).
// The kinds of that rest:
constexpr uint32_t kNotchVolume = 1; // the volume (no window: the target is null)
constexpr uint32_t kNotchFrame = 2;  // raise and translucency by a window's title bar or frame

// A turn over a place where the wheel sets the volume: `volume` is set, and `step` is the
// change to make now, the volume step for each whole notch the turn completed (0 below one).
struct WheelVolumeTurn {
    bool volume;
    int step;
};
// `time` is the report's message time; globalWheel the WheelFlag (the reset time of precise
// scrolling ends a rest as it does for the conversion).
WheelVolumeTurn WheelVolumeNotches(WheelNotchRest* rest, const WheelVolumeFacts& f, uint32_t time,
                                   uint32_t globalWheel);

// What a wheel report needs to know of the place under the cursor, by the features that are on:
// asking costs calls into other windows (a hit test), so a report that no feature acts on asks
// nothing. Cursor: whenever the volume can be set (near the tray icon it is all it takes);
// the place (cursor, the window really under it, its top-level window and the foreground
// window, as PlaceOfReport gives them): the volume over the desktop, the taskbar or the
// notification area, and the raise, translucency and alpha steps on a window's frame
// (kWheelNeedFrame: its hit test is asked too).
enum : uint32_t { kWheelNeedCursor = 1, kWheelNeedPlace = 2, kWheelNeedFrame = 4 };
struct WheelNeedFacts {
    uint32_t mainFlag;
    unsigned keys;      // kKeyShift, kKeyCtrl
    bool volumeReady;   // the volume can be set
    bool alphaReadable; // GetLayeredWindowAttributes is there (Shift steps a window's alpha)
    bool windowTaken;   // a window is taken by the wheel (raised or translucent)
    bool notchPending;  // a part of a notch is kept, or this turn is not a whole notch: a turn
                        // on a frame changes what is kept even with the frame actions off
};
uint32_t WheelReportNeeds(const WheelNeedFacts& f);

// Hit-test codes (HT*) of a window's caption, buttons and frame on which a wheel turn takes
// the window: the caption, the system menu, 8 ... 18 (buttons and borders) and the close box.
bool IsWheelFrameHit(int hitTest);

// What a middle click (button up where it went down) on a non-client spot does.
enum NcMiddleAction {
    NcNothing,
    NcEndAlpha,     // caption or border: end the wheel translucency
    NcClickThrough, // system-menu icon: toggle click-through
    NcRaiseOrSink,  // minimise button: raise, or when on top already, to the band's bottom
    NcSinkOne,      // maximise button: one place down when on top already
    NcTopmost,      // close box: toggle topmost
};
NcMiddleAction NcMiddleActionOf(int hitTest);
// The button went up within 2 pixels of where it went down.
bool IsSameClickPoint(int downX, int downY, int upX, int upY);

// ---- translucency --------------------------------------------------------------------------

constexpr int kAlphaStep = 25;
constexpr int kAlphaMin = 25;
constexpr int kAlphaMax = 225;
// The alpha of the temporary and click-through translucency: the low 8 bits of 25 times the
// InitialAlpha field of MainFlag.
int InitialAlphaOf(uint32_t mainFlag);
// The alpha one wheel step from `now`, kept within 25 ... 225.
int SteppedAlpha(int now, bool forward);

// Extended-style bits the click-through refuses or adds.
constexpr uint32_t kExTopmost = 0x00000008;
constexpr uint32_t kExTransparent = 0x00000020;
constexpr uint32_t kExLayered = 0x00080000;
// Whether a window may be made click-through: never one that is layered, click-through or
// topmost already; a window taken by the wheel keeps its translucency and is only refused
// when topmost or click-through.
bool MayClickThrough(uint32_t exStyle, bool isWheelWnd);

// ---- mouse leaving -------------------------------------------------------------------------

struct LeaveFacts {
    bool prevForeSet;     // PrevForeWnd is set
    bool foreChanged;     // ... and is not the foreground window any more
    bool insideWheelWnd;  // the cursor is inside WheelWnd (also when it cannot be read)
    bool prevForeIsOther; // PrevForeWnd is neither WheelWnd nor its owner
    bool insidePrevFore;  // the cursor is inside PrevForeWnd too
};
// The wheel effect ends: the foreground changed, the cursor left the window, or it is over a
// part of the previous foreground window that the raised window no longer covers.
bool WheelEffectEnds(const LeaveFacts& f);
