#pragma once
// Wire format between the test harness and probe.exe. Both sides are 64-bit Windows
// programs built by the same compiler, so plain fixed-width structs are the protocol.
//
// Start-up: the harness creates probe.exe suspended, creates the manual-reset event
// ProbeReadyName(pid) and resumes it. The probe creates the mapping ProbeLogName(pid),
// writes its control window into the header and sets the event.
// Commands: SendMessage(control, WM_COPYDATA, 0, &COPYDATASTRUCT{dwData = ProbeCmd, cbData =
// sizeof(ProbeCommand), lpData = &command}); the result is the LRESULT (a window handle for
// PC_CREATE, a thread id for PC_THREADID, otherwise 1 done, 0 failed).
// Log: every message a probe window receives is appended to a ring of ProbeMsg records after
// ProbeLogHeader in the mapping.
#include <stdint.h>
#include <stdio.h>

namespace probe {

constexpr uint32_t kLogMagic = 0x4B505247;  // "GRPK"
constexpr uint32_t kLogCapacity = 1u << 16; // records in the ring (power of two)
constexpr int kMaxThreads = 8;              // window threads of one probe, 0 = main thread
constexpr int kMaxRules = 8;                // message rules per window

// The registered message the harness sends to let a window's thread pass its message wait
// (Drain()): neither logged nor subject to a window's rules, so tests never see it.
constexpr wchar_t kDrainMessageName[] = L"KeloHarnessDrain";

inline void ProbeReadyName(wchar_t* buf, size_t n, unsigned long pid) {
    swprintf(buf, n, L"KeloProbeReady %lu", pid);
}
inline void ProbeLogName(wchar_t* buf, size_t n, unsigned long pid) {
    swprintf(buf, n, L"KeloProbeLog %lu", pid);
}

enum ProbeCmd : uint32_t {
    PC_CREATE = 1,     // create a window (ProbeCommand::create) in thread `thread`
    PC_DESTROY,        // DestroyWindow(hwnd)
    PC_HANG,           // hwnd's thread stops pumping for `ms` (returns once it has stopped)
    PC_SETCAPTURE,     // SetCapture(hwnd) in its thread
    PC_RELEASECAPTURE, // ReleaseCapture() in hwnd's thread
    PC_FOCUS,          // SetFocus(hwnd) in its thread
    PC_FOREGROUND,     // SetForegroundWindow(hwnd) (and SetActiveWindow) in its thread
    PC_RULE,           // add a message rule (ProbeCommand::rule) to hwnd
    PC_CLEARRULES,     // drop all rules of hwnd
    PC_LAYERED,        // SetLayeredWindowAttributes(hwnd, key, alpha, flags)
    PC_SCROLL,         // SetScrollInfo(hwnd, bar, range) (ProbeCommand::scroll)
    PC_SETPOS,         // SetWindowPos(hwnd, insertAfter, rect, flags)
    PC_SHOW,           // ShowWindow(hwnd, arg)
    PC_THREADID,       // id of window thread `thread` (started if needed)
    PC_QUIT,           // end the probe: every thread leaves its loop
    PC_SETTEXT,        // SetWindowTextW(hwnd, create.title)
    PC_GETSCROLL,      // scroll position of hwnd's bar `arg` (Wine keeps it in the owning process)
    PC_MESSAGEBOX,     // thread `thread` shows MessageBoxW(create.title as text, create.cls as
                       // caption); returns at once, the box stays until closed
};

// Window options of PC_CREATE.
enum ProbeFlags : uint32_t {
    PF_ELLIPSE = 0x1,       // window region = ellipse over the window rectangle
    PF_TRANSPARENT = 0x2,   // answer WM_NCHITTEST with HTTRANSPARENT
    PF_LAYERED_ALPHA = 0x4, // after creation SetLayeredWindowAttributes(alpha, LWA_ALPHA)
    PF_NOLOG = 0x8,         // do not log this window's messages
    PF_NOACTIVATE = 0x10,   // answer WM_MOUSEACTIVATE with MA_NOACTIVATE
    PF_SCROLLS = 0x20,      // WM_VSCROLL / WM_HSCROLL move the window's own scroll bar
};

// What a rule does when its message arrives.
enum ProbeAction : uint32_t {
    PA_SWALLOW = 1, // return `result` without default processing
    PA_DELAY = 2,   // sleep `ms` (the thread stops pumping), then default processing
};

struct ProbeScroll {
    int32_t
        bar; // SB_VERT, SB_HORZ, or SB_CTL for a scroll-bar control; for PC_CREATE: 0 = leave alone
    int32_t min, max, page, pos;
};

struct ProbeCreate {
    wchar_t cls[64]; // a probe class (registered on first use) or a system class (subclassed)
    wchar_t title[128];
    uint32_t style, exStyle;
    int32_t x, y, w, h;
    uint64_t parent; // a window of the probe (children must be created in its thread)
    int32_t id;      // control id of a child
    uint32_t flags;  // ProbeFlags
    uint8_t alpha;   // for PF_LAYERED_ALPHA
    uint8_t pad[3];
    ProbeScroll vscroll, hscroll;
};

struct ProbeRule {
    uint32_t msg;
    uint32_t action; // ProbeAction
    int64_t result;  // PA_SWALLOW: what to return
    uint32_t ms;     // PA_DELAY: how long
    int32_t count;   // how many times the rule applies; < 0 = always
    uint32_t forMs;  // the rule lapses this long after it was set; 0 = never
    uint32_t pad;
    uint64_t until; // set by the probe: GetTickCount64() deadline, 0 = none
};

struct ProbeCommand {
    uint32_t cmd;
    int32_t thread;       // PC_CREATE, PC_THREADID: window thread index (0 .. kMaxThreads-1)
    uint64_t hwnd;        // target window
    uint32_t ms;          // PC_HANG
    int32_t arg;          // PC_SHOW: show command; PC_SETPOS: SWP_ flags
    uint64_t insertAfter; // PC_SETPOS
    uint32_t colorKey;    // PC_LAYERED
    uint8_t alpha;        // PC_LAYERED
    uint8_t pad[3];
    uint32_t lwaFlags; // PC_LAYERED
    ProbeCreate create;
    ProbeRule rule;
    ProbeScroll scroll;
};

struct ProbeMsg {
    volatile int64_t
        seq; // 1-based sequence number; written last, 0 while the record is being written
    uint64_t hwnd;
    uint32_t msg;
    uint32_t tid; // thread that received it
    uint64_t wParam;
    int64_t lParam;
    int32_t ptX, ptY; // GetMessagePos
    uint32_t time;    // GetMessageTime
    uint32_t pad;
};

struct ProbeLogHeader {
    uint32_t magic;
    uint32_t capacity;
    volatile int64_t next; // sequence numbers handed out so far
    uint64_t control;      // the control window
    uint32_t pid;
    uint32_t pad;
};

} // namespace probe
