// Snap targets on Windows: the facts of each window in Z order handed to the portable
// collection, the monitors as the free area, window regions as shapes, and the compositor's
// frame bounds through dwmapi.dll bound at run time.
#include "hook/snap/snap_targets_win.h"

#include "common/heap.h"
#include "common/system_dll.h"

namespace {

// dwmapi.dll: 0 until the first use (zero-initialized, so the DLL carries no writable data
// section), then its handle, or kDwmMissing for good when it does not load (a module handle is
// never 1). The function is looked up again on each use while it is missing. Threads that race
// here at most load the library twice.
constexpr uintptr_t kDwmMissing = 1;
uintptr_t g_dwmModule;
typedef HRESULT(WINAPI* DwmGetWindowAttributeFn)(HWND, DWORD, PVOID, DWORD);
DwmGetWindowAttributeFn g_dwmGet;

constexpr DWORD kDwmNcRenderingEnabled = 1;  // DWMWA_NCRENDERING_ENABLED
constexpr DWORD kDwmExtendedFrameBounds = 9; // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr DWORD kDwmCloaked = 14;            // DWMWA_CLOAKED

// Rectangles of a window region, relative to the window's top-left corner, as the collection
// wants them: a region with more pieces than fit is reduced to its shape (SnapShapeReduce), its
// data read into a heap block once per window at the start of a move.
constexpr int kShapeCap = 64;
// Beyond this the region is passed as its bounding box: 64 Ki pieces cover any real window.
constexpr DWORD kRegionDataLimit = sizeof(RGNDATAHEADER) + 65536 * sizeof(RECT);
static_assert(sizeof(RECT) == sizeof(SnapRect), "a region's rectangles are read as SnapRects");

int RegionShape(HRGN rgn, SnapRect* out) {
    const DWORD need = GetRegionData(rgn, 0, nullptr);
    if (need >= sizeof(RGNDATAHEADER) && need <= kRegionDataLimit) {
        RGNDATA* data = static_cast<RGNDATA*>(HeapAllocBytes(need));
        int n = 0;
        if (data && GetRegionData(rgn, need, data) && data->rdh.iType == RDH_RECTANGLES &&
            data->rdh.nCount <= (need - sizeof(RGNDATAHEADER)) / sizeof(RECT))
            n = SnapShapeReduce(reinterpret_cast<SnapRect*>(data->Buffer),
                                static_cast<int>(data->rdh.nCount), out, kShapeCap);
        HeapFreeBytes(data);
        if (n > 0) return n;
    }
    RECT box;
    int type = GetRgnBox(rgn, &box);
    if (type == NULLREGION || type == ERROR) return 0;
    out[0] = SnapRectOf(box);
    return 1;
}

struct CollectState {
    SnapCollect c;
    HWND moving;
    HWND parent; // the sibling parent; null among top-level windows
    SnapRuleExcludesFn excludes;
    void* ctx;
    HRGN scratch;
};

BOOL CALLBACK AddMonitorProc(HMONITOR monitor, HDC, LPRECT rect, LPARAM lParam) {
    SnapArea* area = reinterpret_cast<SnapArea*>(lParam);
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(monitor, &mi))
        SnapAreaAdd(area, SnapRectOf(mi.rcMonitor));
    else if (rect)
        SnapAreaAdd(area, SnapRectOf(*rect));
    return TRUE;
}

BOOL CALLBACK ReadMonitorProc(HMONITOR monitor, HDC, LPRECT, LPARAM lParam) {
    SnapMonitors* m = reinterpret_cast<SnapMonitors*>(lParam);
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (m->count >= kSnapMonitorCap || !GetMonitorInfoW(monitor, &mi)) {
        m->count = -1;
        return FALSE;
    }
    m->rect[m->count++] = SnapRectOf(mi.rcMonitor);
    return TRUE;
}

// A window that the compositor hides (another virtual desktop, a suspended app) is visible to
// IsWindowVisible but not to the user.
bool IsCloaked(HWND wnd) {
    DWORD cloaked = 0;
    return GetDwmWindowAttribute(wnd, kDwmCloaked, &cloaked, sizeof cloaked) && cloaked;
}

} // namespace

int GetDwmWindowAttribute(HWND wnd, DWORD attribute, void* buf, DWORD size) {
    if (!g_dwmModule) {
        // From the system folder only: a copy planted beside a program must not be loaded
        // into it by the hook.
        const uintptr_t dwm = reinterpret_cast<uintptr_t>(LoadSystemLibrary(L"dwmapi.dll"));
        g_dwmModule = dwm ? dwm : kDwmMissing;
    }
    if (g_dwmModule == kDwmMissing) return 0;
    if (!g_dwmGet) {
        FARPROC p = GetProcAddress(reinterpret_cast<HMODULE>(g_dwmModule), "DwmGetWindowAttribute");
        g_dwmGet = reinterpret_cast<DwmGetWindowAttributeFn>(reinterpret_cast<void*>(p));
        if (!g_dwmGet) return 0;
    }
    return g_dwmGet(wnd, attribute, buf, size) == S_OK ? 1 : 0;
}

namespace {

// The region's bounding box on the screen from a region read into rgn (type as GetWindowRgn
// gave it); the window rectangle and 1 without one.
int RegionBoundsOf(HRGN rgn, int type, const RECT& wr, RECT* out) {
    RECT box;
    if ((type == SIMPLEREGION || type == COMPLEXREGION) && GetRgnBox(rgn, &box) != ERROR) {
        OffsetRect(&box, wr.left, wr.top);
        *out = box;
        return type;
    }
    *out = wr;
    return 1;
}

constexpr int kRegionNotRead = -1; // beside GetWindowRgn's answers

// The snap bounds of a window whose rectangle wr is known, as GetSnapBounds gives them. On the
// region path the window region is read into rgn (when there is one) and *rgnType set to what
// GetWindowRgn gave, so that the shape comes from the same read.
int BoundsOf(HWND wnd, const RECT& wr, BOOL useCompositor, HRGN rgn, int* rgnType, RECT* out) {
    const SnapRect w = SnapRectOf(wr);
    SnapRect b;
    int mode;
    BOOL rendered = FALSE;
    if (useCompositor &&
        GetDwmWindowAttribute(wnd, kDwmNcRenderingEnabled, &rendered, sizeof rendered) &&
        rendered) {
        RECT frame = {};
        bool ok = GetDwmWindowAttribute(wnd, kDwmExtendedFrameBounds, &frame, sizeof frame);
        mode = SnapBoundsFromFrame(w, ok, SnapRectOf(frame), &b);
    } else {
        RECT box = {};
        int type = 0;
        if (rgn) {
            *rgnType = GetWindowRgn(wnd, rgn);
            type = RegionBoundsOf(rgn, *rgnType, wr, &box);
        }
        mode = SnapBoundsFromRegion(w, type, SnapRectOf(box), &b);
    }
    *out = RectOfSnap(b);
    return mode;
}

} // namespace

int GetWndRgnBounds(HWND wnd, RECT* out) {
    RECT wr;
    if (!GetWindowRect(wnd, &wr)) return 0;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return 0;
    const int result = RegionBoundsOf(rgn, GetWindowRgn(wnd, rgn), wr, out);
    DeleteObject(rgn);
    return result;
}

int GetSnapBounds(HWND wnd, RECT* out, BOOL useCompositor) {
    RECT wr;
    if (!GetWindowRect(wnd, &wr)) return 0;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    int type = kRegionNotRead;
    const int mode = BoundsOf(wnd, wr, useCompositor, rgn, &type, out);
    if (rgn) DeleteObject(rgn);
    return mode;
}

void ReadSnapMonitors(SnapMonitors* out) {
    out->count = 0;
    out->screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!EnumDisplayMonitors(nullptr, nullptr, ReadMonitorProc, reinterpret_cast<LPARAM>(out)))
        out->count = -1;
}

int GetMonitorRectFromPoint(RECT* out, POINT pt, BOOL workArea) {
    HMONITOR monitor = MonitorFromPoint(pt, MONITOR_DEFAULTTONULL);
    if (!monitor) return 0;
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(monitor, &mi)) return 0;
    *out = workArea ? mi.rcWork : mi.rcMonitor;
    return 1;
}

// Each window is read once, the cheapest test first: whatever shows that it cannot count ends
// its reads. Its rectangle comes first: a window that the windows above it cover, hidden or
// not, changes nothing; then whether it is shown, then whether the compositor cloaks it.
BOOL CALLBACK SnapTargetEnumProc(HWND wnd, LPARAM lParam) {
    CollectState* st = reinterpret_cast<CollectState*>(lParam);
    const uint32_t flags = st->c.flags;
    if (SnapCollectFinished(&st->c)) return FALSE;
    if (wnd == st->moving) return TRUE;
    RECT wr;
    if (!GetWindowRect(wnd, &wr)) return TRUE;
    SnapWindowFacts f = {};
    f.windowRect = SnapRectOf(wr);
    if (SnapWindowUnseen(&st->c, f.windowRect)) return TRUE;
    if (st->parent) {
        if (!IsWindowVisible(wnd) || GetParent(wnd) != st->parent) return TRUE;
    } else if (!(GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE)) {
        // The parent of a top-level window is the desktop, which is always visible.
        return TRUE;
    }
    if (!st->parent && IsCloaked(wnd)) return TRUE;
    f.visible = true;
    if (SnapNeedsExStyle(flags))
        f.exStyle = static_cast<uint32_t>(GetWindowLongW(wnd, GWL_EXSTYLE));
    if (st->excludes && !SnapRectEmpty(f.windowRect)) f.ruleExcludes = st->excludes(wnd, st->ctx);
    const int verdict = SnapJudgeWindow(&st->c, f);
    if (verdict == kSnapStop) return FALSE;
    if (verdict == kSnapSkip) return TRUE;
    int rgnType = kRegionNotRead;
    SnapRect bounds = f.windowRect;
    if (SnapWantsBounds(flags)) {
        RECT b;
        BoundsOf(wnd, wr, SnapBoundsUseCompositor(flags), st->scratch, &rgnType, &b);
        bounds = SnapRectOf(b);
    }
    SnapRect shape[kShapeCap];
    int count = 0;
    if (st->scratch && SnapNeedsShape(&st->c, f)) {
        if (rgnType == kRegionNotRead) rgnType = GetWindowRgn(wnd, st->scratch);
        if (rgnType == SIMPLEREGION || rgnType == COMPLEXREGION)
            count = RegionShape(st->scratch, shape);
    }
    return SnapCollectWindow(&st->c, verdict, f, bounds, count ? shape : nullptr, count) &&
                   !SnapCollectFinished(&st->c)
               ? TRUE
               : FALSE;
}

int CollectSnapTargets(SnapTargetList* list, uint32_t flags, HWND moving,
                       SnapRuleExcludesFn excludes, void* ctx) {
    list->count = 0;
    if (!moving) return 0;
    const LONG style = GetWindowLongW(moving, GWL_STYLE);
    HWND parent = (style & WS_CHILD) ? GetParent(moving) : nullptr;
    if ((style & WS_CHILD) && !parent) return 0;

    SnapRect storage[kSnapAreaCapDefault];
    SnapArea area;
    SnapAreaInit(&area, storage, kSnapAreaCapDefault);
    SnapArea* freeArea = nullptr;
    if (!(flags & SnapHide)) {
        if (parent) {
            RECT rc;
            if (GetClientRect(parent, &rc)) {
                MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&rc), 2);
                SnapAreaAdd(&area, SnapRectOf(rc));
                freeArea = &area;
            }
        } else {
            if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitorProc,
                                     reinterpret_cast<LPARAM>(&area)) ||
                area.count == 0) {
                area.count = 0;
                SnapAreaAdd(&area,
                            {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
            }
            freeArea = &area;
        }
    }

    CollectState st;
    SnapCollectBegin(&st.c, list, flags, freeArea);
    st.moving = moving;
    st.parent = parent;
    st.excludes = excludes;
    st.ctx = ctx;
    st.scratch = CreateRectRgn(0, 0, 0, 0);
    if (parent)
        EnumChildWindows(parent, SnapTargetEnumProc, reinterpret_cast<LPARAM>(&st));
    else
        EnumWindows(SnapTargetEnumProc, reinterpret_cast<LPARAM>(&st));
    if (st.scratch) DeleteObject(st.scratch);
    return list->count;
}
