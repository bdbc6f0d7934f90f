// Page 1 rules.
#include "settings/page_window.h"

#include "settings/resource.h"

// clang-format off
const CheckBit kWindowChecks[] = {
    {IDC_WND_RAISE, WordMain, WheelRaise, RevealVisible},
    {IDC_WND_TEMPALPHA, WordMain, WheelTempAlpha, RevealVisible},
    {IDC_WND_WHEELALPHA, WordMain, WheelAlpha, RevealVisible},
    {IDC_WND_FRAMEDRAG, WordMain, FrameDrag, RevealVisible},
    {IDC_WND_SNAP, WordWnd, Snap, RevealVisible},
    {IDC_WND_SNAPHIDE, WordWnd, SnapHide, RevealWhenDifferent},
    {IDC_WND_SNAPRGN, WordWnd, SnapRgn, RevealWhenDifferent},
    {IDC_WND_NOSNAPLAY, WordWnd, NoSnapLay, RevealWhenDifferent},
    {IDC_WND_NOSNAPCHILD, WordWnd, NoSnapChildWnd, RevealWhenDifferent},
    {IDC_WND_NOSNAPRGNCLIENT, WordWnd, NoSnapRgnClient, RevealWhenDifferent},
    {IDC_WND_NOSNAPDWM, WordWnd, NoSnapDWM, RevealDifferentVista},
    {IDC_WND_SNAPINSIDE, WordWnd, SnapInside, RevealVisible},
    {IDC_WND_MOVEALPHA, WordWnd, MoveAlpha, RevealVisible},
    {IDC_WND_SIZEALPHA, WordWnd, SizeAlpha, RevealVisible},
    {IDC_WND_NOALPHADX, WordWnd, NoAlphaDirectX, RevealVisible},
    {IDC_WND_SIZETIP, WordWnd, SizeTip, RevealVisible},
};
// clang-format on
const int kWindowCheckCount = sizeof kWindowChecks / sizeof kWindowChecks[0];
