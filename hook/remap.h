#pragma once
// Button remapping on the low-level mouse hook, the decision part: which entry of the
// remapping block converts an event, the presses and releases that carry out its result, the
// bookkeeping that lets each release undo exactly its press (active sources, modifier holders),
// message mode's double-click memory and messages, and the movement wheel. The hook procedure
// (llmouse_win.cpp) reads the event and the key state, calls RemapEvent and carries out the
// actions it returns; nothing here allocates, throws or waits.
#include <cstdint>

#include "common/config.h"
#include "common/wndpoint.h"

// ---- sources and events ---------------------------------------------------------------------

// The inputs a remapping entry converts (the TrigSource field): the settings program offers
// 0 to 6; 7 and 8 are the two directions of the horizontal wheel.
enum RemapSource : int {
    SrcLeft,
    SrcRight,
    SrcWheelForward,
    SrcWheelBackward,
    SrcMiddle,
    SrcX1,
    SrcX2,
    SrcHWheelRight,
    SrcHWheelLeft,
    SrcCount
};

// Source bits: the button bits equal the Trig*Button conditions and the MK_ key-state bits of
// mouse messages; the two vertical and the two horizontal wheel sources share a bit.
constexpr uint32_t kSourceBit[SrcCount] = {0x01, 0x02, 0x04, 0x04, 0x10, 0x20, 0x40, 0x08, 0x08};
constexpr uint32_t kHeldButtonBits = 0x73;

enum RemapEventKind : uint8_t {
    REV_PASS,    // not ours: pass it on untouched
    REV_PRESS,   // a button goes down
    REV_RELEASE, // a button goes up
    REV_WHEEL,   // a wheel notch: a press and a release at once
    REV_MOVE,    // the pointer moved
};

struct RemapInput {
    RemapEventKind kind;
    int source;    // RemapSource for presses, releases and wheel turns
    int32_t delta; // wheel turns: the signed high word of mouseData
};

// Mouse message numbers of the low-level hook.
constexpr uint32_t MsgLButtonDown = 0x0201, MsgLButtonUp = 0x0202;
constexpr uint32_t MsgRButtonDown = 0x0204, MsgRButtonUp = 0x0205;
constexpr uint32_t MsgMButtonDown = 0x0207, MsgMButtonUp = 0x0208;
constexpr uint32_t MsgWheel = 0x020A;
constexpr uint32_t MsgXButtonDown = 0x020B, MsgXButtonUp = 0x020C;
constexpr uint32_t MsgHWheel = 0x020E;
constexpr uint32_t MsgMove = 0x0200;
constexpr uint32_t MsgCancelMode = 0x001F;

RemapInput RemapClassify(uint32_t message, uint32_t mouseData);

// ---- state ------------------------------------------------------------------------------------

// Modifiers a conversion can hold, in the order they are pressed and released.
enum RemapModifier : int { RemapModShift, RemapModCtrl, RemapModAlt, RemapModWin, RemapModCount };

// The run-time state of the remapper; lives in the DLL's shared block so that a later owner
// can release what a worker that died still held.
struct RemapState {
    uint8_t holders[RemapModCount]; // per modifier: the source bits whose conversion holds it down
    uint32_t active;                // source bits whose press was converted, release awaited
    uint32_t msgPending;            // message-mode sources with modifiers awaiting release
    uint32_t held;                  // buttons seen pressed and not released (conditions)
    BtnSetEntry record[SrcCount];   // the entry that converted each source's press
};

// Message mode's double-click memory (per process: the worker's).
struct RemapClickMemory {
    KWnd wnd;
    uint32_t key;
    int32_t x, y;
    uint32_t time;
};

// The movement wheel (per process).
struct RemapMoveState {
    int32_t anchorX, anchorY;
    int32_t accX, accY;
    bool firedX, firedY;
};

// ---- actions ----------------------------------------------------------------------------------

enum RemapOp : uint8_t {
    RA_REPORT,     // post the report: wParam = a, lParam = b (a packed point, or 0)
    RA_KEY,        // keyboard key a (virtual key), scan b, up, extended; scan 0 with scanFrom:
                   // the scan code of virtual key scanFrom
    RA_BUTTON,     // mouse button of key code a (1, 2, 4, 5, 6), up
    RA_WHEEL,      // wheel event: a = delta, horizontal
    RA_MSG,        // message mode: post result a, up, flag (first on a press, last on a release);
                   // forget: the target is forgotten afterwards
    RA_MSG_DETACH, // message mode ends: detach from the target's thread and forget it
    RA_TO_POINT,   // an unconverted wheel turn for the window under the point: a = the wParam
                   // to post with it, horizontal; flag: post it (BtnWheelToPoint), forget:
                   // activate the window when nothing is in the foreground (BtnActivate)
};

struct RemapAction {
    RemapOp op;
    bool up;
    bool extended;
    bool horizontal;
    bool flag;
    bool forget;
    uint8_t scanFrom;
    uint32_t a;
    uint32_t b;
};

// Enough for the worst release of everything: nine results, four modifiers, report, detach.
constexpr int kRemapMaxActions = 16;

struct RemapOutcome {
    bool swallow;
    int count;
    RemapAction act[kRemapMaxActions];
};

// Modifier keys as the hook reads them for the conditions: TrigAlt, TrigCtrl, TrigShift, TrigWin.
constexpr uint32_t kTrigModifiers = TrigAlt | TrigCtrl | TrigShift | TrigWin;

// Event facts the hook procedure gathers.
struct RemapFacts {
    uint32_t message; // the mouse message, for the report
    uint32_t mods;    // kTrigModifiers bits held now
    int32_t x, y;     // the event's point
    bool msgTarget;   // message mode has a target now
};

// The first of the block's first SetNum entries that converts this press or wheel turn with
// these buttons and modifiers held; -1 when none does.
int RemapFindEntry(const LLBlock& block, int source, uint32_t held, uint32_t mods);

// Decides one press, release or wheel turn: updates st and fills out. report: a report id is
// set.
void RemapEvent(const LLBlock& block, RemapState* st, const RemapInput& in, const RemapFacts& f,
                bool report, RemapOutcome* out);

// Releases every active conversion (message-mode ones only forget their target) and every
// modifier still held; reports WM_CANCELMODE when a reported entry was released.
void RemapReleaseAll(RemapState* st, bool report, bool msgTarget, RemapOutcome* out);

// Result key codes that are modifiers: their RemapModifier, or -1.
int RemapModifierOfKey(uint32_t key);
// The virtual key sent for a modifier, and the key whose scan code goes with it.
uint32_t RemapModifierVKey(int mod);
uint32_t RemapModifierScanKey(int mod);

// ---- message mode -----------------------------------------------------------------------------

// Whether a button press of key at (x, y) and time is the second click of a double click.
bool RemapIsDoubleClick(const RemapClickMemory& m, KWnd wnd, uint32_t key, int32_t x, int32_t y,
                        uint32_t time, int32_t cxDouble, int32_t cyDouble, uint32_t dblTime);

struct RemapPostedMsg {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

// Button message of key code (1, 2, 4, 5, 6): hit is the hit-test code at the point (1 client),
// keys the MK_ bits of the buttons down besides the pressed one and of Shift and Ctrl; (cx, cy)
// the point in client coordinates, (sx, sy) on the screen.
RemapPostedMsg RemapButtonMessage(uint32_t key, bool up, bool dbl, int32_t hit, uint32_t keys,
                                  int32_t cx, int32_t cy, int32_t sx, int32_t sy);
// Key message of a keyboard result.
RemapPostedMsg RemapKeyMessage(uint32_t result, bool up);
// The wParam of a wheel turn posted to a window: MK_ bits in the low word, delta in the high.
uintptr_t RemapWheelWParam(int32_t delta, uint32_t keys);
// The packed point of a report or a posted wheel: x in the low 16 bits, y in the high 16.
uint32_t RemapPackPoint(int32_t x, int32_t y);

// ---- movement wheel ---------------------------------------------------------------------------

struct RemapWheelEvents {
    int count;
    bool horizontal[2];
    int32_t delta[2];
};

// Whether the movement wheel is configured at all (otherwise moves are passed on untouched).
bool RemapMoveWheelOn(const LLBlock& block);
// One pointer move to (x, y); keyHeld: the block's WheelVKey is down. Returns true to swallow
// the move; fills the wheel events to send.
bool RemapMoveToWheel(const LLBlock& block, RemapMoveState* st, bool keyHeld, int32_t x, int32_t y,
                      RemapWheelEvents* out);
