// Shared rules of the option pages.
#include "settings/page_rules.h"

// Returns a reference, so a caller can also write the word. Any value other than WordMain and
// WordWheel means WndFlag.
uint32_t& PageWordOf(SettingsData& s, PageWord w) {
    return w == WordMain ? s.MainFlag : w == WordWheel ? s.WheelFlag : s.WndFlag;
}

uint32_t PageWordDefault(PageWord w) {
    return kConfigKeys[w == WordMain    ? CfgMainFlag
                       : w == WordWheel ? CfgWheelFlag
                                        : CfgWndFlag]
        .def;
}

bool ShowAtStart(const CheckBit& c, uint32_t word, unsigned osMajor) {
    // Only the box's own bits are compared; differences elsewhere in the word do not reveal it.
    const bool different = (word & c.mask) != (PageWordDefault(c.word) & c.mask);
    switch (c.reveal) {
    case RevealVisible:
    case RevealAlways:
        return true;
    case RevealWhenDifferent:
        return different;
    case RevealDifferentVista:
        return different && osMajor >= 6;
    case RevealNever:
        break;
    }
    return false;
}

uint32_t TableMask(const CheckBit* table, int n, PageWord w) {
    uint32_t m = 0;
    for (int i = 0; i < n; ++i)
        if (table[i].word == w) m |= table[i].mask;
    return m;
}

uint32_t StoreChecks(const CheckBit* table, int n, PageWord w, uint32_t old, uint32_t checked) {
    const uint32_t m = TableMask(table, n, w);
    // Bits outside the table come from old, bits inside from checked: old 1010, mask 0110 and
    // checked 0100 give 1100.
    return (old & ~m) | (checked & m);
}

int LinesIndexOf(uint32_t field) {
    // Fields beyond the list show as its last item, which LinesFieldOf turns back into
    // ScrollByPage.
    return field < static_cast<uint32_t>(kLinesItems) ? static_cast<int>(field) : kLinesItems - 1;
}

uint32_t LinesFieldOf(int index) {
    // No selection (-1) also means ScrollByPage.
    return index >= 0 && index < kLinesItems - 1 ? static_cast<uint32_t>(index) : ScrollByPage;
}

int ScrollBarStep(int pos, int request, int track, int min, int max, int page) {
    // The highest position at which a whole page still fits: max 50 and page 10 give 41.
    const int top = max - (page > 0 ? page - 1 : 0);
    switch (request) {
    case ScrollLineUp:
        pos -= 1;
        break;
    case ScrollLineDown:
        pos += 1;
        break;
    case ScrollPageUp:
        pos -= page;
        break;
    case ScrollPageDown:
        pos += page;
        break;
    case ScrollThumbTrack:
        pos = track;
        break;
    case ScrollTop:
        pos = min;
        break;
    case ScrollBottom:
        pos = top;
        break;
    default:
        // Other requests, such as the end of a scroll, return the position without clamping.
        return pos;
    }
    // min is applied last, so it wins when the page is larger than the range.
    if (pos > top) pos = top;
    return pos < min ? min : pos;
}

int SpinEditStep(int a, int request, int min, int max, int p) {
    // Prevents a division by zero in the remainder below.
    if (p <= 0) p = 1;
    // a mod p with the sign of the divisor, so that steps land on multiples below zero too.
    const int m = ((a % p) + p) % p;
    switch (request) {
    case ScrollLineUp:
    case ScrollPageUp:
        a = a + p - m;
        break;
    case ScrollLineDown:
    case ScrollPageDown:
        // From 7 with step 5, down goes to 5; from 10, already a multiple, it goes a full step to
        // 5.
        a = m ? a - m : a - p;
        break;
    case ScrollTop:
        // Up raises the number here, so the top is max, the reverse of ScrollBarStep.
        a = max;
        break;
    case ScrollBottom:
        a = max < min ? max : min;
        break;
    default:
        break;
    }
    if (a > max) a = max;
    return a < min ? min : a;
}

uint32_t SnapPixelsOfEntry(uint32_t v) {
    // 0 becomes 1 and 80 becomes 50.
    return v == 0 ? 1 : v > 50 ? 50 : v;
}

int32_t VolStepOfEntry(int32_t v) {
    // A negative step passes through the unsigned parameter as its bit pattern and is cast back to
    // signed.
    return static_cast<int32_t>(CfgApplyLimit(CfgVolStep, static_cast<uint32_t>(v)));
}
