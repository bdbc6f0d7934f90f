// Page 2 rules.
#include "settings/page_other.h"

#include "settings/resource.h"

// clang-format off
const CheckBit kOtherChecks[] = {
    {IDC_OTH_DESKTOPVOL, WordMain, DesktopVolume, RevealVisible},
    {IDC_OTH_NOTRAY, WordMain, NoTrayIcon, RevealVisible},
    {IDC_OTH_NOWHEELCLICK, WordMain, NoWheelClick, RevealVisible},
    {IDC_OTH_ICONBMP, WordMain, IconBitmaps, RevealVisible},
    {IDC_OTH_CAPTIONROLL, WordMain, CaptionRoll, RevealVisible},
    {IDC_OTH_F2RENAME, WordMain, F2Rename, RevealVisible},
    {IDC_OTH_SELECTALL, WordMain, EditSelectAll, RevealVisible},
    {IDC_OTH_NOWINKEY, WordMain, NoWinKeyStart, RevealVisible},
    {IDC_OTH_DBLCLICKUP, WordMain, DblClickUpFolder, RevealVisible},
    {IDC_OTH_WHEELCLICKUP, WordMain, WheelClickUpFolder, RevealVisible},
    {IDC_OTH_SCROLLTIP, WordMain, ScrollTip, RevealNever},
};
// clang-format on
const int kOtherCheckCount = sizeof kOtherChecks / sizeof kOtherChecks[0];

// First every bit named in kOtherChecks is replaced by its checked state, then the area field is
// set on that result. The hidden scroll tip box is in the table too, so its bit must be present in
// `checked` or it is cleared.
uint32_t OtherMainFlagOf(uint32_t old, int areaIndex, uint32_t checked) {
    // CB_GETCURSEL gives -1 without a selection, which becomes 0; the mask keeps an index within
    // two bits, 0 to 3.
    const uint32_t area = areaIndex > 0 ? static_cast<uint32_t>(areaIndex) & 3 : 0;
    return WithFlagField(StoreChecks(kOtherChecks, kOtherCheckCount, WordMain, old, checked),
                         VolumeArea, area);
}
