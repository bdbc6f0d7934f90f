#pragma once
// Bits of the option words that the wheel code reads (the global words and the value word of a
// per-window wheel rule), the key-state bits of wheel messages and the message numbers involved.
#include <cstdint>

// WheelFlag, and the value word of a wheel rule (bits marked rule appear only there).
constexpr uint32_t WheelToPoint = 0x00000001;
constexpr uint32_t WheelPassThrough = 0x00000002;  // rule
constexpr uint32_t WheelActivate = 0x00000004;
constexpr uint32_t WheelActivateMdi = 0x00000008;  // in the global word
constexpr uint32_t WheelFocus = 0x00000008;        // the same bit in a rule
constexpr uint32_t WheelToVScroll = 0x00000010;
constexpr uint32_t ShiftWheelToHScroll = 0x00000020;
constexpr uint32_t VScrollBarDetect = 0x00000040;
constexpr uint32_t HScrollBarDetect = 0x00000080;
constexpr uint32_t ScrollBarSearch = 0x00000100;
constexpr uint32_t PreciseScroll = 0x00000200;
constexpr uint32_t CursorKeyScroll = 0x00000400;  // rule
constexpr uint32_t CtrlPageScroll = 0x00000800;
constexpr uint32_t KeepIncomingWheel = 0x00001000;   // rule
constexpr uint32_t ShiftWheelToHWheel = 0x00002000;  // rule
constexpr uint32_t ScrollLockPage = 0x00004000;
constexpr uint32_t VScrollLines = 0x000F0000;
constexpr uint32_t HScrollColumns = 0x00F00000;
constexpr uint32_t PreciseResetTime = 0x0F000000;
constexpr uint32_t Wow64Check = 0x10000000;

// MainFlag bits the wheel code reads.
constexpr uint32_t WheelRaise = 0x00000004;
constexpr uint32_t WheelTempAlpha = 0x00000008;
constexpr uint32_t WheelAlpha = 0x00000010;
constexpr uint32_t DesktopVolume = 0x00010000;

// MapFlags: the per-window wheel rules are on; the wheel image counter.
constexpr uint32_t MapWheelRulesOn = 0x00020000;
constexpr uint32_t MapWheelCounter = 0x000000FF;

// Key-state bits of a wheel message (low word of wParam).
constexpr uint32_t KeyLButton = 0x01;
constexpr uint32_t KeyRButton = 0x02;
constexpr uint32_t KeyShift = 0x04;
constexpr uint32_t KeyControl = 0x08;
constexpr uint32_t KeyMButton = 0x10;
constexpr uint32_t KeyXButton1 = 0x20;
constexpr uint32_t KeyXButton2 = 0x40;

// Message numbers.
constexpr uint32_t MsgNull = 0x0000;
constexpr uint32_t MsgKeyDown = 0x0100;
constexpr uint32_t MsgKeyUp = 0x0101;
constexpr uint32_t MsgHScroll = 0x0114;
constexpr uint32_t MsgVScroll = 0x0115;
constexpr uint32_t MsgMouseMove = 0x0200;
constexpr uint32_t MsgNcMouseMove = 0x00A0;
constexpr uint32_t MsgMouseWheel = 0x020A;
constexpr uint32_t MsgMouseHWheel = 0x020E;

// Scroll directions, expressed with the window-style bits.
constexpr uint32_t DirHorz = 0x00100000;  // WS_HSCROLL
constexpr uint32_t DirVert = 0x00200000;  // WS_VSCROLL
