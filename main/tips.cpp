/*
 * Formats the tip texts into the caller's buffers and computes where the scroll tip sits, keeping
 * no state between calls. Both text functions chain small appenders that advance a shared length n
 * and keep the buffer terminated. A text that does not fit therefore ends early, and the returned
 * length still matches what was written.
 */
#include "main/tips.h"

namespace {

// Appends the decimal form of v; false when it does not fit (out stays terminated).
bool AppendInt(WChar* out, int cap, int& n, long long v) {
    WChar digits[24];
    int nd = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic is defined even for the smallest long long.
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : v;
    do {
        digits[nd++] = static_cast<WChar>('0' + u % 10);
        u /= 10;
    } while (u);
    // A number goes in whole or not at all, and >= reserves the terminator: with cap 4, "40/"
    // stays without its 90.
    if (n + nd + (negative ? 1 : 0) >= cap) return false;
    if (negative) out[n++] = '-';
    while (nd)
        out[n++] = digits[--nd];
    out[n] = 0;
    return true;
}

bool AppendText(WChar* out, int cap, int& n, const char* s) {
    for (; *s && n + 1 < cap; ++s)
        out[n++] = static_cast<WChar>(*s);
    out[n] = 0;
    return !*s;
}

} // namespace

int ScrollTipText(int position, const ScrollRange& range, WChar* out, int cap) {
    if (!out || cap < 1) return 0;
    int n = 0;
    out[0] = 0;
    if (AppendInt(out, cap, n, position) && range.known && range.min == 0 &&
        AppendText(out, cap, n, "/")) {
        const int page = range.page > 0 ? range.page : 1;
        // Widened before the subtraction, so a very low max cannot overflow int.
        AppendInt(out, cap, n, static_cast<long long>(range.max) - page + 1);
    }
    return n;
}

TipPoint ScrollTipAnchor(unsigned bar, const TipRect& w, bool leftScrollBar, int vScrollWidth,
                         int hScrollHeight) {
    const int midX = w.left + (w.right - w.left) / 2;
    const int midY = w.top + (w.bottom - w.top) / 2;
    switch (bar) {
    case TipBarHorz:
        return {midX, w.bottom - hScrollHeight / 2};
    case TipBarVert:
        return {leftScrollBar ? w.left + vScrollWidth / 2 : w.right - vScrollWidth / 2, midY};
    default:
        return {midX, midY};
    }
}

TipRect TipKeepingCorner(const TipRect& tip, int width, int height) {
    return {tip.right - width, tip.bottom - height, tip.right, tip.bottom};
}

int SizeTipText(uint32_t packedSize, WChar* out, int cap) {
    if (!out || cap < 1) return 0;
    int n = 0;
    out[0] = 0;
    // The chain stops at the first piece that does not fit: 300 by 200 with cap 6 leaves "300 x".
    AppendInt(out, cap, n, packedSize & 0xFFFF) && AppendText(out, cap, n, " x ") &&
        AppendInt(out, cap, n, (packedSize >> 16) & 0xFFFF);
    return n;
}
