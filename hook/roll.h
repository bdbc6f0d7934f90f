#pragma once
// Rolling a window up to its title bar and the wheel translucency over captions: the
// arithmetic, kept apart from the window calls. Both keep their state in window properties
// ("kl WndHight": the height to restore, "kl WndLay": the current alpha) that any program can
// set on any window, so every value read back from them is checked here before it is used.
#include <cstdint>

// ---- roll ----------------------------------------------------------------------------------

struct RollFacts {
    int32_t minTrackY;   // ptMinTrackSize.y that WM_GETMINMAXINFO gave back: the rolled height
    int32_t top, bottom; // window rectangle
    bool hasPoint;       // the click point is known (a click on the caption)
    int32_t pointY;
    int32_t cyMin;        // SM_CYMIN: depth of the caption strip below the top
    bool minimized;       // WS_MINIMIZE
    bool maximized;       // WS_MAXIMIZE
    int32_t normalHeight; // height of the restored placement (minimized or maximized)
};

enum RollAction : int {
    ROLL_NONE,      // not rolled
    ROLL_PLACEMENT, // minimized: the normal placement gets the rolled height
    ROLL_MOVE,      // the window itself gets the rolled height
};

struct RollPlan {
    RollAction action;
    int32_t keep;   // the height to store in the property and restore later
    int32_t height; // the rolled height
};

RollPlan RollDecide(const RollFacts& f);

// Size limits of a window and the height of its monitor's work area, for checking a restore
// height that came from a property.
struct RollLimits {
    bool known; // the window answered WM_GETMINMAXINFO
    int32_t minTrackY, maxTrackY;
    int32_t workHeight; // 0: unknown
};

// The height to give back to a rolled window, or 0 when nothing is to be applied: the stored
// height is not positive, lies outside the window's own limits or above its work area. A
// maximized window gets its maximized height (cyMaximized) whatever was stored.
int32_t UnrollHeight(intptr_t stored, bool minimized, bool maximized, int32_t cyMaximized,
                     const RollLimits& limits);

// ---- wheel translucency --------------------------------------------------------------------

constexpr uint32_t kAlphaStep = 25;
constexpr uint32_t kAlphaMin = 25;
constexpr uint32_t kAlphaMax = 225;

// The alpha of the first step for MainFlag's InitialAlpha field (25 per tenth, kept within
// 25 ... 225, so that a field of 0 does not make a window invisible).
uint32_t FirstAlpha(uint32_t mainFlag);

enum AlphaAction : int {
    ALPHA_KEEP,  // nothing changes
    ALPHA_SET,   // store `alpha` in the property and apply it
    ALPHA_CLEAR, // remove the property and make the window opaque
};

struct AlphaPlan {
    AlphaAction action;
    uint32_t alpha;
};

// One wheel step over a caption. `hasProp` and `stored` are the "kl WndLay" property; keys is
// the wheel message's key state (MK_ bits); layered: the window has WS_EX_LAYERED.
AlphaPlan AlphaWheelStep(bool hasProp, intptr_t stored, int32_t delta, uint32_t keys, bool layered,
                         uint32_t mainFlag);
// A middle click on the caption: opaque again when translucent by this feature, else the first
// alpha for a window that is not layered.
AlphaPlan AlphaToggle(bool hasProp, bool layered, uint32_t mainFlag);
