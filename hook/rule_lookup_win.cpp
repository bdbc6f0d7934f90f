// Rule images as the hooks see them: mapped by name for the time of one match, matched through
// the bounds-checked matcher, and the wheel lookups cached per process so that a series of
// turns over one window neither maps the image nor snapshots a foreign process again.
#include "hook/rule_lookup_win.h"

#include "common/config.h"
#include "common/rules.h"
#include "common/strutil.h"
#include "common/wndutil.h"
#include "hook/hook_shared_win.h"
#include "hook/rule_match.h"

namespace {

// The last wheel lookup of this process. Threads of one process share it unguarded: a race
// costs at most an extra lookup or, briefly, the other window's answer.
struct WheelRuleCache {
    bool valid;
    HWND wnd;
    unsigned counter;
    uint32_t key;
    uint32_t flags;
    uint32_t value;
    uint32_t value2;
};
WheelRuleCache g_wheelCache;

// The program path of the last foreign process looked up.
struct ForeignPathCache {
    DWORD pid;
    char path[MAX_PATH];
    int namePos;
};
ForeignPathCache g_foreignPath;

constexpr UINT kTextTimeoutMs = 20;

// Where a window of another thread writes its title. A send that timed out stays queued and
// may still be handled later, so the answer must not go to a frame that has returned. Threads
// of the process share it unguarded: a race costs at most a garbled title, never a write
// outside it.
char g_titleReply[kRuleTitleCap];

// The title, read only when a rule tests it. GetWindowTextA sends WM_GETTEXT to a window of
// another thread of this process, which would wait for a hung thread: that one is asked with a
// time-out instead. Windows of other processes are answered by the system without a send.
int ReadTitle(void* ctx, char* buf, int cap) {
    HWND wnd = static_cast<HWND>(ctx);
    buf[0] = 0;
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(wnd, &pid);
    int n = 0;
    if (pid == GetCurrentProcessId() && tid != GetCurrentThreadId()) {
        const int replyCap = cap < kRuleTitleCap ? cap : kRuleTitleCap;
        DWORD_PTR got = 0;
        if (SendMessageTimeoutA(wnd, WM_GETTEXT, static_cast<WPARAM>(replyCap),
                                reinterpret_cast<LPARAM>(g_titleReply), SMTO_ABORTIFHUNG,
                                kTextTimeoutMs, &got) &&
            got < static_cast<DWORD_PTR>(replyCap)) {
            n = static_cast<int>(got);
            CopyMemory(buf, g_titleReply, static_cast<size_t>(n));
        }
    } else {
        n = GetWindowTextA(wnd, buf, cap);
    }
    if (n < 0 || n >= cap) n = 0;
    buf[n] = 0;
    return n;
}

bool IsReadableRun(const MEMORY_BASIC_INFORMATION& info) {
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return info.State == MEM_COMMIT && (info.Protect & kReadable) &&
           !(info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) && info.RegionSize > 0;
}

} // namespace

bool OpenRuleImage(const wchar_t* stem, uint32_t key, unsigned counter, RuleView* view) {
    view->base = nullptr;
    view->size = 0;
    view->index = nullptr;
    WChar name[96];
    uint32_t desktop = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDesktopWindow()));
    if (!FormatRuleImageName(name, 96, stem, desktop, key, counter)) return false;
    HANDLE map = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!map) return false;
    void* base = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(map);
    if (!base) return false;
    // Another process may have made the section with pages only reserved: reading them faults
    // on Windows. The matcher's bound is the committed, readable run at the start.
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(base, &info, sizeof info) || !IsReadableRun(info)) {
        UnmapViewOfFile(base);
        return false;
    }
    view->base = base;
    view->size = info.RegionSize;
    return true;
}

void CloseRuleImage(RuleView* view) {
    if (view->base) UnmapViewOfFile(view->base);
    view->base = nullptr;
    view->size = 0;
}

uint32_t MatchRuleImageWnd(HWND wnd, const RuleView* view, const char* path, int namePos,
                           uint32_t* value, uint32_t* value2) {
    if (!wnd || !view || !view->base) return 0;
    char cls[kRuleClassCap];
    int clsLen = GetClassNameA(wnd, cls, kRuleClassCap);
    if (clsLen < 0 || clsLen >= kRuleClassCap) clsLen = 0;
    cls[clsLen] = 0;
    RuleWindowFacts facts = {};
    facts.style = static_cast<uint32_t>(GetWindowLongW(wnd, GWL_STYLE));
    facts.id = GetDlgCtrlID(wnd);
    facts.cls = cls;
    facts.clsLen = clsLen;
    facts.title = nullptr;
    facts.readTitle = ReadTitle;
    facts.ctx = wnd;
    if (path) {
        facts.path = path;
        facts.pathLen = lstrlenA(path);
        facts.pathNamePos = namePos;
    }
    return MatchRuleImage(view->base, view->size, &facts, value, value2, view->index);
}

uint32_t LookupWndRule(HWND wnd, uint32_t mapFlags, const char* path, int namePos, uint32_t* value,
                       uint32_t* value2) {
    if (!(mapFlags & MapWndRulesOn) || !wnd) return 0;
    RuleView view;
    if (!OpenRuleImage(KELO_RULE_STEM_WINDOW, Block().wndImageKey,
                       FlagField(mapFlags, MapWndCounter), &view))
        return 0;
    uint32_t flags = MatchRuleImageWnd(wnd, &view, path, namePos, value, value2);
    CloseRuleImage(&view);
    return flags;
}

uint32_t LookupWheelRule(HWND wnd, unsigned counter, const char* path, int namePos, uint32_t* value,
                         uint32_t* value2) {
    WheelRuleCache& c = g_wheelCache;
    const uint32_t key = Block().wheelImageKey;
    if (!(c.valid && c.wnd == wnd && c.counter == counter && c.key == key)) {
        c.valid = false;
        c.wnd = wnd;
        c.counter = counter;
        c.key = key;
        c.flags = 0;
        c.value = 0;
        c.value2 = 0;
        RuleView view;
        if (OpenRuleImage(KELO_RULE_STEM_WHEEL, key, counter, &view)) {
            uint32_t v = 0, v2 = 0;
            uint32_t flags = MatchRuleImageWnd(wnd, &view, path, namePos, &v, &v2);
            CloseRuleImage(&view);
            if (flags) {
                c.value = v;
                c.value2 = v2;
            }
            c.flags = flags;
        }
        c.valid = true;
    }
    if (c.flags) {
        if (value) *value = c.value;
        if (value2) *value2 = c.value2;
    }
    return c.flags;
}

DWORD LookupWheelRuleAny(HWND wnd, uint32_t mapFlags, uint32_t* flags, uint32_t* value) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (!pid) return 0;
    const char* path;
    int namePos;
    if (pid == GetCurrentProcessId()) {
        path = g_local.exePath;
        namePos = g_local.exeNamePos;
    } else if (pid == g_foreignPath.pid) {
        path = g_foreignPath.path;
        namePos = g_foreignPath.namePos;
    } else {
        // A 64-bit module runs only on systems that have the toolhelp module walk, so the path
        // always comes from there.
        char buf[MAX_PATH];
        int n = GetWndProcessPathA(wnd, buf, MAX_PATH);
        if (n <= 0 || n >= MAX_PATH) return 0;
        buf[n] = 0;
        ForeignPathCache& c = g_foreignPath;
        c.pid = 0;
        CopyMemory(c.path, buf, static_cast<size_t>(n) + 1);
        c.namePos = GetFileNamePosA(c.path);
        c.pid = pid;
        path = c.path;
        namePos = c.namePos;
    }
    uint32_t v = 0;
    uint32_t f =
        LookupWheelRule(wnd, FlagField(mapFlags, MapWheelCounter), path, namePos, &v, nullptr);
    if (flags) *flags = f;
    if (value) *value = f ? v : 0;
    return pid;
}
