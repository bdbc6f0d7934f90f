#include "common/hook_watch.h"

namespace {

int KindIndex(uint32_t bit) {
    int i = 0;
    while (bit > 1) {
        bit >>= 1;
        ++i;
    }
    return i;
}

// Tick counts wrap; a difference below half the range is "later".
bool LaterBy(uint32_t now, uint32_t then, uint32_t ms) {
    const uint32_t d = now - then;
    return d > ms && d < 0x80000000u;
}

// Hook types (WH_*) of the kinds, for the debug hook's mask.
struct KindType {
    uint32_t kind;
    int type;
};
constexpr KindType kKindTypes[] = {
    {HWK_GETMSG, 3},   // WH_GETMESSAGE
    {HWK_CALLWND, 4},  // WH_CALLWNDPROC
    {HWK_MOUSE, 7},    // WH_MOUSE
    {HWK_LLMOUSE, 14}, // WH_MOUSE_LL
};

// The low-level hook's count against the mouse hook's reports; true when it fell behind.
bool LLBehind(HookWatch* w, const HookWatchFacts* f) {
    if (!(f->installed & HWK_LLMOUSE) || (f->blocked & HWK_LLMOUSE)) {
        w->llCounting = false;
        return false;
    }
    if (!w->llCounting) {
        w->llCounting = true;
        w->llSeenBase = f->llTurnsSeen;
        w->llReported = 0;
    }
    if (f->wheelTurn) ++w->llReported;
    return w->llReported > f->llTurnsSeen - w->llSeenBase + HookWatchLLSlack;
}

} // namespace

bool HookWatchWheelMissed(uint32_t now, uint32_t lastMouseWheel, uint32_t lastMissReport,
                          bool mouseHookOwned) {
    return mouseHookOwned && LaterBy(now, lastMouseWheel, HookWatchRepostMs) &&
           now - lastMissReport > HookWatchRepostMs;
}

uint32_t HookWatchBlockedKinds(uint32_t debugMask) {
    uint32_t kinds = 0;
    for (const KindType& k : kKindTypes)
        if (debugMask & (1u << (k.type + 1))) kinds |= k.kind;
    return kinds;
}

uint32_t HookWatchCheck(HookWatch* w, const HookWatchFacts* f) {
    uint32_t lost = 0;
    if (w->primed) {
        if (f->queued && f->getMsgBeat == w->getMsgBeat) lost |= HWK_GETMSG;
        if (f->callWndBeat == w->callWndBeat) lost |= HWK_CALLWND;
    }
    if (f->wheelMissed) lost |= HWK_MOUSE;
    if (LLBehind(w, f)) lost |= HWK_LLMOUSE;
    lost &= f->installed & ~f->blocked;
    for (uint32_t bit = HWK_GETMSG; bit <= HWK_LLMOUSE; bit <<= 1) {
        if (!(lost & bit)) continue;
        uint32_t& last = w->reinstallTime[KindIndex(bit)];
        if ((w->reinstalled & bit) && f->time - last < HookWatchRetryMs) {
            lost &= ~bit;
            continue;
        }
        w->reinstalled |= bit;
        last = f->time;
    }
    // A low-level hook installed again counts its turns from then on.
    if (lost & HWK_LLMOUSE) w->llCounting = false;
    w->primed = true;
    w->getMsgBeat = f->getMsgBeat;
    w->callWndBeat = f->callWndBeat;
    return lost;
}
