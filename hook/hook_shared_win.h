#pragma once
// State of the hook DLL, in three places by who may write it.
// - `HookBlock`: everything the hooks act on (owners and their message numbers, option words,
//   the hotkey block, the remapper's owner). A named file mapping that only the process that
//   installs the hooks (the main program) creates and writes, through the exports; hook
//   procedures elsewhere map the published one read-only (hook/hook_block_win.cpp). Every
//   field is a naturally aligned word written whole and read without locks.
// - `HookArea`: the DLL's shared section, which every process that maps the DLL can write: the
//   block's publication, the claims of kinds held outside it, the module query slot, the mouse
//   hook's last wheel tick and the load counts. Every value is checked by its reader, and none
//   of them can make anyone post, type, start or unload anything.
// - `HookLocal`: per process, with the signs of life counted in the owner's thread. The
//   remapper's entries and state belong to its worker (hook/llmouse_win.cpp), in the process
//   of its hook.
#include <windows.h>
#include <cstdint>

#include "common/config.h"
#include "common/hook_watch.h"
#include "hook/hook_block.h"
#include "hook/remap.h"

struct HookOwner {
    HWND owner;
    DWORD ownerPid;
    uint32_t msg;
    HHOOK hook;
    DWORD ownerTid;
};

struct HookBlock {
    HookBlockHeader header;
    uint32_t debugMask;
    uint32_t debugThreadId;
    HookOwner debug; // its msg is unused: the debug hook reports nothing
    uint32_t hhk[5];
    // The button remapper's owner; its hook is held by a worker thread of this process.
    HookOwner ll;
    // What the remapper holds down, copied after each change, so that a later main program
    // releases what an ended one left pressed.
    RemapState llHeld;
    uint32_t mainFlag;
    uint32_t wndFlag;
    uint32_t wheelFlag;
    uint32_t mapFlags;
    // The keys in the names of the images under mapFlags' counters (common/rules.h).
    uint32_t wheelImageKey;
    uint32_t wndImageKey;
    HookOwner getMsg;
    HookOwner callWnd;
    HookOwner mouse;
};

// A hook kind held by a process whose block is not the published one: other installers refuse
// the kind while that process's block (named by pid and serial) holds it for the claim's
// living window. Written by that process.
struct HookClaim {
    volatile LONG64 owner;
    volatile LONG pid;
    volatile LONG serial;
};
enum HookClaimKind { ClaimGetMsg, ClaimCallWnd, ClaimMouse, ClaimDebug, ClaimLL, ClaimCount };

struct HookArea {
    // HookBlockPublication of the block in use; 0 while none.
    volatile LONG64 publication;
    // The module-name answer: its atom in the low word, the number of the question it answers
    // in the high word; 0 while none is waiting.
    volatile LONG moduleQueryAtom;
    HHOOK moduleQueryHook;        // set while a question runs (anywhere on the desktop)
    volatile LONG moduleQuerySeq; // number of the last question asked
    volatile LONG detachCount;
    volatile LONG attachCount;
    // Tick of the mouse hook's last wheel turn, for the watchdog (common/hook_watch.h).
    volatile DWORD mouseWheelTick;
    HookClaim claims[ClaimCount];
    // The wheel turns the hooks posted themselves, for the message hooks to know them.
    HookTurns turns;
};

struct HookLocal {
    HINSTANCE module;
    DWORD osMajor;
    char exePath[260];
    int exePathLen;
    int exeNamePos;
    UINT getModuleMsg;
    // Set by the call-window hook, read by the message hook.
    HWND clickActivatedWnd; // the last middle-button press activated this window
    HWND mouseActivateWnd;  // top-level window of the last middle-button WM_MOUSEACTIVATE
    HWND trackedScrollWnd;  // window whose scroll thumb is being dragged
    HWND trackedScrollBar;  // the bar being read: a control, or the window for its own bar
    int trackedScrollKind;  // SB_HORZ, SB_VERT, SB_CTL, or 4 for a trackbar
    HWND moveSizeWnd;       // a window of this process in its move/size loop
    DWORD missReportTick;   // the last report of a wheel the mouse hook missed
    // The block in use (read-only view, or this process's own) and its publication; a
    // publication that failed its checks is not tried again until it changes.
    const HookBlock* block;
    HANDLE blockMapping; // while the block is another process's
    LONG64 blockPub;
    LONG64 rejectedPub;
    volatile LONG following; // a thread is taking a new publication
    // This process's own block, once it installed or set anything, and whether it is the
    // published one.
    HookBlock* mine;
    HANDLE mineMapping;
    LONG64 minePub;
    bool publishing;
    // Messages the message and call-window hooks saw in the owner's thread (the main
    // program's): its watchdog sees them move.
    volatile uint32_t getMsgBeat;
    volatile uint32_t callWndBeat;
    // Wheel turns the low-level hook saw (it runs in this process).
    volatile uint32_t llTurns;
    // Ticks of the low-level hook's last wheel turn and button: what the main program checks
    // the hooks' reports against.
    volatile DWORD llWheelTick;
    volatile DWORD llButtonTick;
};

extern HookArea g_area;
extern HookLocal g_local;

// The block the hooks act on: an empty one while none is published or the published one
// fails its checks. Read it once per hook call.
const HookBlock& Block();
// This process's own block, created on first need (null when it cannot be), and published
// unless the published block of another process holds a hook.
HookBlock* MineToWrite();
// Whether this process's block is the published one.
bool Publishing();
// Whether a living owner holds any hook kind of the block.
bool AnyOwnerAlive(const HookBlock& b);
// Another process holds the kind with a block that is not published.
bool ClaimedByAnother(int kind);
// Records (owner) or drops (null) this process's hold of a kind while it does not publish.
void SetClaim(int kind, HWND owner);
// The DLL leaves a process that goes on running: its views of blocks go with it.
void ReleaseBlockViews();

// An owner that is gone, or whose handle now names another process's window, holds nothing:
// its process ended and the system removed its hooks with its threads.
bool OwnerAlive(const HookOwner& kind);
DWORD WindowPid(HWND wnd);

LRESULT CALLBACK GetMsgHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CallWndHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DebugHookProc(int code, WPARAM wParam, LPARAM lParam);

// In the message hook, for a wheel message taken out of the queue: reports it to the mouse
// hook's owner when the mouse hook cannot have seen it (hook/watch_report_win.cpp).
void WatchMouseHook(const MSG* msg);
// Posts a wheel turn of the hooks' own, noted first so that the message hook knows it.
BOOL PostOwnTurn(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The remapper's worker installs its low-level hook again, keeping what it holds down
// (hook/llmouse_win.cpp): 1 done, 0 when no worker of this process answered.
int RenewLLMouseHook();

// Counts a message of the hook's procedure when it runs in the owner's own thread.
inline void HookBeat(const HookOwner& kind, volatile uint32_t& beat) {
    if (GetCurrentThreadId() == kind.ownerTid) beat = beat + 1;
}
