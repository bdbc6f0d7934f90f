#pragma once
// The hook watchdog: Windows removes a hook behind its owner's back (a low-level hook whose
// procedure once ran past the system's time-out; a global hook lost with its thread), and the
// program must notice and install it again without waking up while the user is idle. It
// notices through what arrives anyway: the reports of the hooks, the hotkeys, and input that a
// hook should have seen. These are the decisions; the hook DLL and the main program gather
// the facts and act.
#include <cstdint>

enum HookWatchKind : uint32_t {
    HWK_GETMSG = 0x1,
    HWK_CALLWND = 0x2,
    HWK_MOUSE = 0x4,
    HWK_LLMOUSE = 0x8,
};

// A wheel message that reaches the message hook this long (ms) after the mouse hook last saw a
// wheel turn anywhere on the desktop cannot be one of its re-posts.
constexpr uint32_t HookWatchRepostMs = 500;
// Wheel turns the mouse hook may report beyond those the low-level hook counted since it was
// installed: turns that were on their way when it was.
constexpr uint32_t HookWatchLLSlack = 2;
// A kind is installed again at most once in this time (ms), so that a hook the system keeps
// refusing cannot make every message reinstall it.
constexpr uint32_t HookWatchRetryMs = 1000;

// In the message hook, for a wheel message being removed from the queue that is none of the
// hooks' own posts (HookTurnTake): whether it is one the mouse hook never saw, to be reported
// to the mouse hook's owner. At most one report per HookWatchRepostMs and process.
bool HookWatchWheelMissed(uint32_t now, uint32_t lastMouseWheel, uint32_t lastMissReport,
                          bool mouseHookOwned);

// ---- the hooks' own wheel turns ------------------------------------------------------------

// The wheel turns the hooks post themselves (the mouse hook's re-posts, the remapper's turns to
// the window under the point) are noted here before they are posted, so that the message hook
// knows them however late their window takes them: they are no turns the mouse hook missed. The
// record sits in memory every process can write; a forged entry only hides one missed turn.
struct HookTurn {
    uint64_t wnd; // 0: the slot is free
    uint64_t wParam;
    uint64_t lParam;
};
constexpr uint32_t kHookTurnSlots = 16;
struct HookTurns {
    uint32_t next; // the poster's slot counter (taken atomically by the caller)
    HookTurn slot[kHookTurnSlots];
};
// Notes a turn in the slot that `ticket` (the counter's value before the caller's increment)
// names; the oldest turn gives way. Inline: the hook DLL calls each once, and its size counts.
inline void HookTurnNote(HookTurns* t, uint32_t ticket, uint64_t wnd, uint64_t wParam,
                         uint64_t lParam) {
    volatile HookTurn& s = t->slot[ticket % kHookTurnSlots];
    s.wnd = 0; // a reader never pairs the new window with the old parameters
    s.wParam = wParam;
    s.lParam = lParam;
    s.wnd = wnd;
}
// Whether the message is a noted turn; the slot is freed.
inline bool HookTurnTake(HookTurns* t, uint64_t wnd, uint64_t wParam, uint64_t lParam) {
    if (!wnd) return false;
    for (volatile HookTurn& s : t->slot) {
        if (s.wnd == wnd && s.wParam == wParam && s.lParam == lParam) {
            s.wnd = 0;
            return true;
        }
    }
    return false;
}

// ---- the main program's check --------------------------------------------------------------

struct HookWatch {
    bool primed;               // the beats below have been read once
    uint32_t getMsgBeat;       // the message hook's count of messages in the owner's thread
    uint32_t callWndBeat;      // the call-window hook's count of messages there
    bool llCounting;           // the two counts below are taken
    uint32_t llSeenBase;       // the low-level hook's count of turns when counting began
    uint32_t llReported;       // wheel turns the mouse hook reported since
    uint32_t reinstalled;      // kinds installed again so far, for the times below
    uint32_t reinstallTime[4]; // message time of the last reinstall, per kind bit
};

// What the main program knows when a message arrives through its queue.
struct HookWatchFacts {
    uint32_t installed;   // HookWatchKind bits of the hooks the program holds
    uint32_t blocked;     // kinds the debug hook keeps from running (HookWatchBlockedKinds)
    uint32_t time;        // message time of the message
    bool queued;          // it came through GetMessage, so the message hook saw it
    uint32_t getMsgBeat;  // read now
    uint32_t callWndBeat; // read after a message sent to itself
    bool wheelMissed;     // it is the message hook's report of a wheel the mouse hook missed
    bool wheelTurn;       // it is the mouse hook's report of a wheel turn
    uint32_t llTurnsSeen; // the low-level hook's count of the wheel turns it saw
};

// The kinds whose hooks the debug hook blocks with this mask (bit t + 1 blocks hook type t):
// their signs of life stop, in the program's own thread as elsewhere, and prove nothing then.
uint32_t HookWatchBlockedKinds(uint32_t debugMask);

// The kinds to install again. A hook is lost when its count did not move although a message
// passed it (message and call-window hooks, checked in the owner's own thread), when the
// message hook saw a wheel the mouse hook missed, or when the mouse hook reported more wheel
// turns than the low-level hook counted: each of them came through the input queue and passed
// the low-level hook first. Moves prove nothing (another program's SetCursorPos, or the system
// when the window under a still cursor changes, moves the cursor past the low-level hook).
// Kinds the debug hook blocks are not judged. Remembers the counts and the reinstalls it asks
// for; counting the low-level hook's turns starts afresh after it is asked for again.
uint32_t HookWatchCheck(HookWatch* w, const HookWatchFacts* f);
