#pragma once
// What the wheel code reads besides the option bits of common/config.h: the key-state bits of
// wheel messages, the message numbers involved and the scroll directions.
#include <cstdint>

#include "common/config.h"

// Key-state bits of a wheel message (low word of wParam), in the MK_ layout.
constexpr uint32_t MkLButton = 0x01;
constexpr uint32_t MkRButton = 0x02;
constexpr uint32_t MkShift = 0x04;
constexpr uint32_t MkControl = 0x08;
constexpr uint32_t MkMButton = 0x10;
constexpr uint32_t MkXButton1 = 0x20;
constexpr uint32_t MkXButton2 = 0x40;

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
constexpr uint32_t DirHorz = 0x00100000; // WS_HSCROLL
constexpr uint32_t DirVert = 0x00200000; // WS_VSCROLL
