#pragma once
// Run-time state of the main window (`MainState`) and the message numbers it receives.
#include <cstdint>

#include "common/config.h"

constexpr uint32_t LayeredApiMask = 0x00000017;
constexpr uint32_t IconShown = 0x00010000;
constexpr uint32_t AboutShown = 0x00040000;
constexpr uint32_t VolumeReady = 0x00100000;
constexpr uint32_t HotkeyFailed = 0x00200000;
constexpr uint32_t HotkeysOff = 0x00400000;
constexpr uint32_t Paused = 0x00800000;
constexpr uint32_t GetMsgHookOn = 0x01000000;
constexpr uint32_t CallWndHookOn = 0x02000000;
constexpr uint32_t MouseHookOn = 0x04000000;
constexpr uint32_t DebugHookOn = 0x10000000;
constexpr uint32_t LLMouseHookOn = 0x20000000;

// Reports from the hooks (the ids the main program hands to the installers).
constexpr unsigned KHM_GETMSG = 0x8015;
constexpr unsigned KHM_CALLWND = 0x8016;
constexpr unsigned KHM_MOUSE = 0x8017;
constexpr unsigned KHM_LLMOUSE = 0x8018;
constexpr unsigned KHM_DESKTOPRUN = DesktopRunReport;
constexpr unsigned KMM_TRAYNOTIFY = 0x801F;
constexpr unsigned KMM_VOLUMENOTIFY = 0x8020;
// A message-hook report (KHM_GETMSG): the hook changed an application's volume by a key.
constexpr unsigned KHR_VOLUMEKEY = 0x8020;

// Commands of the about window's buttons and the tray menu.
enum MainCommand : unsigned {
    CmdOk = 1,
    CmdCancel = 2,
    CmdExitButton = 1045,
    CmdSettingsButton = 1046,
    CmdSettings = 40001,
    CmdAbout = 40002,
    CmdExit = 40003,
    CmdPause = 40004,
    CmdRuleSettings = 40005,
    CmdDebugHook = 40006,
    CmdButtonRemap = 40007,
    CmdWheelRules = 40008,
    CmdWindowRules = 40009,
    CmdButtonSettings = 40010,
};

// Tries of UnHookLLMouse at the program's end.
constexpr int kRemapStopTries = 5;

// Timers of the main window.
constexpr unsigned kTimerTrim = 20;
constexpr unsigned kTrimAfterStartMs = 4000;
constexpr unsigned kTrimAfterSettingsMs = 8000;
