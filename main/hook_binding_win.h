#pragma once
// The main program's binding of the hook DLL: found by its bare name beside the program,
// checked by version, its exports bound by name.
#include <windows.h>
#include <cstdint>

struct HookDll {
    HMODULE module;
    uint32_t (*SetHookFlag)(uint32_t mainFlag, uint32_t wheelFlag, uint32_t wndFlag,
                            uint32_t mapFlags);
    // The keys in the names of the images under mapFlags' counters (optional).
    void (*SetRuleImageKeys)(uint32_t wheelKey, uint32_t wndKey);
    int (*SetHookGetMsg)(HWND owner, UINT msg, DWORD thread);
    int (*UnHookGetMsg)();
    int (*SetHookCallWnd)(HWND owner, UINT msg, DWORD thread);
    int (*UnHookCallWnd)();
    int (*SetHookMouse)(HWND owner, UINT msg, DWORD thread);
    int (*UnHookMouse)();
    uint32_t (*SetHookHotkey)(const uint32_t* block);
    int (*SetHookDebug)(HWND owner, uint32_t mask, DWORD thread);
    int (*UnHookDebug)();
    int (*SetHookLLMouse)(HWND owner, UINT msg, const void* block, DWORD threadArg);
    int (*UnHookLLMouse)();
    // The hooks' signs of life for the watchdog (optional): message counts of the message and
    // call-window hooks in the owner's thread (WH_GETMESSAGE, WH_CALLWNDPROC), the tick of the
    // mouse hook's last wheel (WH_MOUSE) and the low-level hook's count of wheel turns
    // (WH_MOUSE_LL).
    uint32_t (*GetHookBeat)(int type);
    // Installs a hook the system removed again in place, for the same owner, keeping what the
    // hooks did (rolled and translucent windows, what the remapper holds down): 1 done, 0 not
    // (bound with GetHookBeat).
    int (*RenewHook)(int type);
    // The remapping worker's last wheel turn and button (optional): 1 while it runs in this
    // process, 0 (and nothing written) otherwise.
    int (*GetHookInput)(uint32_t* wheelTick, uint32_t* buttonTick);
    // 1 when this process's remapper posted a report with these parameters that was not taken
    // yet, which it now is; 0 otherwise (optional: without it no report is acted on).
    int (*TakeLLMouseReport)(uint64_t wParam, uint64_t lParam);
    // Program file of a window's process, 0 when unknown.
    int (*GetWndModuleName)(HWND wnd, wchar_t* buffer, int size);
};

// Fills `dll` (cleared on failure) and returns its module, or null when the system is not NT,
// the DLL cannot be loaded or lacks a required export. `version` receives the most
// significant 32 bits of the DLL's file version.
HMODULE LoadHookDll(DWORD platformId, DWORD osMajor, HookDll* dll, uint32_t* version);
