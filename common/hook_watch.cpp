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

} // namespace

bool HookWatchWheelMissed(uint32_t now, uint32_t lastMouseWheel, uint32_t lastMissReport,
                          bool mouseHookOwned) {
    return mouseHookOwned && LaterBy(now, lastMouseWheel, HookWatchRepostMs) &&
           now - lastMissReport > HookWatchRepostMs;
}

uint32_t HookWatchCheck(HookWatch* w, const HookWatchFacts* f) {
    uint32_t lost = 0;
    if (w->primed) {
        if (f->queued && f->getMsgBeat == w->getMsgBeat) lost |= HWK_GETMSG;
        if (f->callWndBeat == w->callWndBeat) lost |= HWK_CALLWND;
    }
    if (f->wheelMissed) lost |= HWK_MOUSE;
    if (f->mouseInput && LaterBy(f->time, f->llLastEvent, HookWatchLLMs)) lost |= HWK_LLMOUSE;
    lost &= f->installed;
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
    w->primed = true;
    w->getMsgBeat = f->getMsgBeat;
    w->callWndBeat = f->callWndBeat;
    return lost;
}
