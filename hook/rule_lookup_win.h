#pragma once
// Per-window rules inside hooked processes: mapping a rule image that the main program
// published, matching a window against it, and the cached wheel-rule lookups of the mouse and
// message hooks.
//
// The images are read-only named mappings ("Kelo64MapFlag…" for wheel rules, "Kelo64MapWnd…"
// for window rules) under a counter that MapFlags carries and a key of each image that the
// main program publishes beside it; a rebuilt image gets the next counter and a new key, so a
// view that is open keeps a consistent copy and no other process can make a later name first.
// Their bytes are outside input and are read only through the bounds-checked matcher
// (hook/rule_match.h).
//
// Window rules, once per event (call-window hook, message hook actions):
//   const HookBlock& b = Block();
//   uint32_t word = b.wndFlag, value = 0;
//   if (LookupWndRule(hwnd, b.mapFlags, g_local.exePath, g_local.exeNamePos, &value,
//                     nullptr) & kRuleInUse)
//       word = value;
// Window rules over many windows (snap targets): OpenRuleImage once, MatchRuleImageWnd per
// window (path null), CloseRuleImage.
//
// Nothing here throws, allocates or waits on another window except the title read of a window
// of another thread of this process (WM_GETTEXT with SMTO_ABORTIFHUNG, 20 ms).
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "hook/rule_match.h"

// A mapped image: base and the mapped size (the bound every read is checked against); and,
// for many lookups in it, its digest (null: none).
struct RuleView {
    const void* base;
    size_t size;
    const RuleIndex* index;
};

// Maps the image of stem (KELO_RULE_STEM_WHEEL or KELO_RULE_STEM_WINDOW from common/rules.h),
// key (HookShared's wheelImageKey or wndImageKey) and counter read-only; the mapping handle is
// closed at once. The view's size is the run of committed, readable pages at its start. Returns
// false (and an empty view) when the image does not exist, cannot be mapped or its first page is
// not committed and readable.
bool OpenRuleImage(const wchar_t* stem, uint32_t key, unsigned counter, RuleView* view);
// Unmaps a view from OpenRuleImage and empties it; an empty view is left alone.
void CloseRuleImage(RuleView* view);

// Flags of the first record of the view that matches the window (its control id, class,
// title and, when path is not null, the program path with the index of its file-name part),
// with the record's value and second value through the non-null pointers; 0 when none
// matches. The caller applies the value only when the flags have kRuleInUse (bit 0).
uint32_t MatchRuleImageWnd(HWND wnd, const RuleView* view, const char* path, int namePos,
                           uint32_t* value, uint32_t* value2);

// The window-rule lookup of one event: 0 unless MapFlags has MapWndRulesOn; otherwise the
// window image with counter MapFlags bits 8-15 is mapped, matched and unmapped. Path as above.
uint32_t LookupWndRule(HWND wnd, uint32_t mapFlags, const char* path, int namePos, uint32_t* value,
                       uint32_t* value2);

// The wheel-rule lookup of the message hook (own program path): cached for the last (window,
// counter, key) of this process, a missing image cached as no match. Returns the flags; the
// values are written only on a match.
uint32_t LookupWheelRule(HWND wnd, unsigned counter, const char* path, int namePos, uint32_t* value,
                         uint32_t* value2);

// The wheel-rule lookup for a window of any process (the mouse hook): the program path is this
// process's own, or the foreign process's, fetched once per process id and cached. Counter:
// MapFlags bits 0-7. Writes the match flags and the value and returns the window's process id;
// returns 0, writing nothing, when the foreign path cannot be read.
DWORD LookupWheelRuleAny(HWND wnd, uint32_t mapFlags, uint32_t* flags, uint32_t* value);
