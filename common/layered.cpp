/*
 * Pairs each layering function bound at run time with its mask bit, and computes the availability
 * mask and extended style without calling Windows.
 */
#include "common/layered.h"

#include "common/wndpoint.h"

// The binding code calls entries 0 and 3 by index, so this order must stay.
const LayeredApiName kLayeredApi[kLayeredApiCount] = {
    {"SetLayeredWindowAttributes", LAYERED_SETATTRIBUTES},
    {"UpdateLayeredWindow", LAYERED_UPDATE},
    {"AnimateWindow", LAYERED_ANIMATE},
    {"GetLayeredWindowAttributes", LAYERED_GETATTRIBUTES},
};

uint32_t LayeredMaskOf(const void* const procs[kLayeredApiCount]) {
    uint32_t mask = 0;
    for (int i = 0; i < kLayeredApiCount; ++i)
        if (procs[i]) mask |= kLayeredApi[i].bit;
    return mask;
}

uint32_t LayeredExStyle(uint32_t exStyle, uint32_t lwaFlags) {
    return lwaFlags ? exStyle | KWS_EX_LAYERED : exStyle & ~KWS_EX_LAYERED;
}
