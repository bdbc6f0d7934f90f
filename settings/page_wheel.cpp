// Page 0 rules.
#include "settings/page_wheel.h"

#include "settings/resource.h"

// clang-format off
const CheckBit kWheelChecks[] = {
    {IDC_WHL_TOPOINT, WordWheel, WheelToPoint, RevealVisible},
    {IDC_WHL_ACTIVATE, WordWheel, WheelActivate, RevealVisible},
    {IDC_WHL_ACTIVATEMDI, WordWheel, WheelActivateMdi, RevealVisible},
    {IDC_WHL_TOVSCROLL, WordWheel, WheelToVScroll, RevealVisible},
    {IDC_WHL_SHIFTHSCROLL, WordWheel, ShiftWheelToHScroll, RevealVisible},
    {IDC_WHL_VBARDETECT, WordWheel, VScrollBarDetect, RevealVisible},
    {IDC_WHL_HBARDETECT, WordWheel, HScrollBarDetect, RevealVisible},
    {IDC_WHL_BARSEARCH, WordWheel, ScrollBarSearch, RevealVisible},
    {IDC_WHL_PRECISE, WordWheel, PreciseScroll, RevealVisible},
    {IDC_WHL_CTRLPAGE, WordWheel, CtrlPageScroll, RevealWhenDifferent},
    {IDC_WHL_SCROLLLOCK, WordWheel, ScrollLockPage, RevealVisible},
    {IDC_WHL_WOW64, WordWheel, Wow64Check, RevealAlways},
};
// clang-format on
const int kWheelCheckCount = sizeof kWheelChecks / sizeof kWheelChecks[0];

// StoreChecks starts from 0 instead of the stored word, which is why bits without a box in the
// table vanish. The three fields are set afterwards, each replacing its own bits. The reset
// position is cut to four bits, so 15 is the largest that fits and 16 would become 0. An index of
// -1, a combo without a selection, is stored as 15, the "page" value.
uint32_t WheelFlagOf(uint32_t checked, int vIndex, int hIndex, int resetPos) {
    uint32_t w = StoreChecks(kWheelChecks, kWheelCheckCount, WordWheel, 0, checked);
    w = WithFlagField(w, PreciseResetTime, static_cast<uint32_t>(resetPos) & 0xF);
    w = WithFlagField(w, VScrollLines, LinesFieldOf(vIndex));
    return WithFlagField(w, HScrollColumns, LinesFieldOf(hIndex));
}
