#pragma once
// State of the hook DLL. `HookShared` lives in the DLL's shared section: one copy for every
// process that has the DLL mapped, written by the main program's thread through the exports and
// read without locks by hook procedures everywhere. Every field is a naturally aligned word
// written whole. `HookLocal` is ordinary per-process data.
#include <windows.h>
#include <cstdint>

#include "common/config.h"
#include "hook/remap.h"

struct HookOwner {
    HWND owner;
    DWORD ownerPid;
    uint32_t msg;
    HHOOK hook;
    DWORD ownerTid;
    // Messages the procedure saw in the owner's thread: the owner's watchdog sees it move.
    volatile uint32_t beat;
};

// The button remapper: its hook is held by a worker thread in the process that started it.
struct LLMouseShared {
    HookOwner kind;
    DWORD workerPid;
    uint32_t threadArg;
    LLBlock block;
    RemapState state;  // written by the worker; read by a later owner when the worker died
};

struct HookShared {
    // The module-name answer: its atom in the low word, the number of the question it answers
    // in the high word; 0 while none is waiting.
    volatile LONG moduleQueryAtom;
    HHOOK moduleQueryHook;
    volatile LONG moduleQuerySeq; // number of the last question asked
    uint32_t debugMask;
    uint32_t debugThreadId;
    HookOwner debug; // its msg is unused: the debug hook reports nothing
    uint32_t hhk[5];
    LLMouseShared ll;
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
    volatile LONG detachCount;
    volatile LONG attachCount;
    // Ticks of the mouse hook's last wheel turn and of the low-level hook's last event, for
    // the watchdog (common/hook_watch.h).
    volatile DWORD mouseWheelTick;
    volatile DWORD llEventTick;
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
};

extern HookShared g_shared;
extern HookLocal g_local;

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

// Counts a message of the hook's procedure when it runs in the owner's own thread.
inline void HookBeat(HookOwner& kind) {
    if (GetCurrentThreadId() == kind.ownerTid)
        kind.beat = kind.beat + 1;
}
