#pragma once
// Layered windows: the run-time binding's names and availability mask, and the extended
// style the layering calls leave. Portable; the calls themselves are in wndutil.h.
#include <cstdint>

// Bits of the availability mask (0x08 is not used).
constexpr uint32_t LAYERED_SETATTRIBUTES = 0x01;
constexpr uint32_t LAYERED_UPDATE = 0x02;
constexpr uint32_t LAYERED_ANIMATE = 0x04;
constexpr uint32_t LAYERED_GETATTRIBUTES = 0x10;

// LWA_ flags of the attribute calls.
constexpr uint32_t KLWA_COLORKEY = 0x1;
constexpr uint32_t KLWA_ALPHA = 0x2;

struct LayeredApiName {
    const char* name; // export of user32.dll
    uint32_t bit;
};
constexpr int kLayeredApiCount = 4;
// In binding order: SetLayeredWindowAttributes, UpdateLayeredWindow, AnimateWindow,
// GetLayeredWindowAttributes.
extern const LayeredApiName kLayeredApi[kLayeredApiCount];

// The mask of the functions found, procs[i] standing for kLayeredApi[i].
uint32_t LayeredMaskOf(const void* const procs[kLayeredApiCount]);

// The extended style after setting LWA flags: layered for any flag, not layered for none.
uint32_t LayeredExStyle(uint32_t exStyle, uint32_t lwaFlags);
