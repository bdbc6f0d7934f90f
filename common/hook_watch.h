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
// Input reported by the mouse hook this long (ms) after the low-level hook's last event means
// the low-level hook did not see it.
constexpr uint32_t HookWatchLLMs = 1000;
// A kind is installed again at most once in this time (ms), so that a hook the system keeps
// refusing cannot make every message reinstall it.
constexpr uint32_t HookWatchRetryMs = 1000;

// In the message hook, for a wheel message being removed from the queue: whether it is one the
// mouse hook never saw (neither handled in the receiving thread nor re-posted by it), to be
// reported to the mouse hook's owner. At most one report per HookWatchRepostMs and process.
bool HookWatchWheelMissed(uint32_t now, uint32_t lastMouseWheel, uint32_t lastMissReport,
                          bool mouseHookOwned);

struct HookWatch {
    bool primed;               // the beats below have been read once
    uint32_t getMsgBeat;       // the message hook's count of messages in the owner's thread
    uint32_t callWndBeat;      // the call-window hook's count of messages there
    uint32_t reinstalled;      // kinds installed again so far, for the times below
    uint32_t reinstallTime[4]; // message time of the last reinstall, per kind bit
};

// What the main program knows when a message arrives through its queue.
struct HookWatchFacts {
    uint32_t installed;   // HookWatchKind bits of the hooks the program holds
    uint32_t time;        // message time of the message
    bool queued;          // it came through GetMessage, so the message hook saw it
    uint32_t getMsgBeat;  // read now
    uint32_t callWndBeat; // read after a message sent to itself
    bool wheelMissed;     // it is the message hook's report of a wheel the mouse hook missed
    bool mouseInput;      // it is the mouse hook's report of a wheel turn or mouse move
    uint32_t llLastEvent; // tick of the low-level hook's last event
};

// The kinds to install again. A hook is lost when its count did not move although a message
// passed it (message and call-window hooks, checked in the owner's own thread), when the
// message hook saw a wheel the mouse hook missed, or when the mouse hook saw input that the
// low-level hook did not. Remembers the counts and the reinstalls it asks for.
uint32_t HookWatchCheck(HookWatch* w, const HookWatchFacts* f);
