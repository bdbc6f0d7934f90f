/*
 * Edits mouse-button entries without touching a window: packs check-box bits into a trigger word,
 * shows its conditions as letters, picks result codes and rearranges the list. In a ButtonList,
 * entries[i] and origin[i] belong together, so sorting, inserting and deleting shift both arrays
 * in step.
 */
#include "settings/button_entry.h"

namespace {

struct Letter {
    uint32_t bit;
    WChar letter;
};
constexpr Letter kLetters[] = {
    {TrigLButton, KW('L')},  {TrigRButton, KW('R')},  {TrigMButton, KW('M')},
    {TrigXButton1, KW('1')}, {TrigXButton2, KW('2')}, {TrigShift, KW('S')},
    {TrigCtrl, KW('C')},     {TrigAlt, KW('A')},      {TrigWin, KW('W')},
};

} // namespace

const TriggerBox kTriggerBoxes[13] = {
    {IdcTrigEnabled, TrigEnabled},
    {1207, TrigLButton},
    {1208, TrigRButton},
    {1209, TrigMButton},
    {1212, TrigXButton1},
    {1213, TrigXButton2},
    {1214, TrigShift},
    {1215, TrigCtrl},
    {1216, TrigAlt},
    {1217, TrigWin},
    {1088, TrigSuppress},
    {1089, TrigReport},
    {1090, TrigMsg},
};

const int kConditionBoxIds[9] = {1207, 1208, 1209, 1212, 1213, 1214, 1215, 1216, 1217};

// Letters come in table order: TrigCtrl with TrigLButton gives LC, no condition gives *. out needs
// room for ten characters, nine letters and the terminator.
int FormatTriggerConditions(uint32_t trigger, WChar* out) {
    int n = 0;
    for (const Letter& l : kLetters)
        if (trigger & l.bit) out[n++] = l.letter;
    if (n == 0) out[n++] = KW('*');
    out[n] = 0;
    return n;
}

// Orders by source ascending, then by condition bits descending, so within a source an entry
// without conditions follows those that have some. Result decides between equal conditions; other
// trigger bits are not compared.
int CompareButtonEntries(const BtnSetEntry& a, const BtnSetEntry& b) {
    uint32_t sa = FlagField(a.Trigger, TrigSource), sb = FlagField(b.Trigger, TrigSource);
    if (sa != sb) return sa < sb ? -1 : 1;
    uint32_t ca = a.Trigger & TrigConditions, cb = b.Trigger & TrigConditions;
    if (ca == cb) {
        int32_t d = static_cast<int32_t>(a.Result - b.Result);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    return ca > cb ? -1 : 1;
}

void SortButtonList(ButtonList* list) {
    // Insertion sort: at most eight entries, and equal ones keep their order.
    for (int i = 1; i < list->count; ++i) {
        const BtnSetEntry e = list->entries[i];
        const int8_t origin = list->origin[i];
        int j = i;
        while (j > 0 && CompareButtonEntries(list->entries[j - 1], e) > 0) {
            list->entries[j] = list->entries[j - 1];
            list->origin[j] = list->origin[j - 1];
            --j;
        }
        list->entries[j] = e;
        list->origin[j] = origin;
    }
}

// Bits without a check box are dropped, and the index is cut to four bits: -1 becomes source 0, 17
// becomes 1.
uint32_t TriggerOnOk(int sourceIndex, uint32_t boxBits) {
    uint32_t source = sourceIndex < 0 ? 0 : static_cast<uint32_t>(sourceIndex) & 0xF;
    uint32_t mask = 0;
    for (const TriggerBox& b : kTriggerBoxes)
        mask |= b.bit;
    return WithFlagField(boxBits & mask, TrigSource, source);
}

uint32_t BtnFlagOnOk(uint32_t old, bool atStart, bool wheelToPoint, bool activate) {
    uint32_t flags = old & ~(BtnRemapAtStart | BtnWheelToPoint | BtnActivate);
    if (atStart) flags |= BtnRemapAtStart;
    if (wheelToPoint) flags |= BtnWheelToPoint;
    if (activate) flags |= BtnActivate;
    return flags;
}

uint32_t ButtonResultForClick(int button) {
    constexpr uint32_t codes[] = {KeyLButton, KeyRButton, KeyMButton, KeyXButton1, KeyXButton2};
    return button >= 0 && button < 5 ? codes[button] : 0;
}

uint32_t WheelResult(bool awayFromUser, bool shift, unsigned osMajor) {
    if (shift && osMajor >= 6) return awayFromUser ? KeyHWheelRight : KeyHWheelLeft;
    return awayFromUser ? KeyWheelForward : KeyWheelBackward;
}

int ButtonListInsert(ButtonList* list, int at, const BtnSetEntry& e, int8_t origin) {
    if (list->count >= kBtnSetMax) return -1;
    // A position outside the list appends.
    if (at < 0 || at > list->count) at = list->count;
    for (int i = list->count; i > at; --i) {
        list->entries[i] = list->entries[i - 1];
        list->origin[i] = list->origin[i - 1];
    }
    list->entries[at] = e;
    list->origin[at] = origin;
    ++list->count;
    return at;
}

// Returns the index now holding the following entry, or -1 when there is none: of three entries,
// deleting 1 gives 1, deleting 2 gives -1.
int ButtonListDelete(ButtonList* list, int i) {
    if (i < 0 || i >= list->count) return -1;
    for (int k = i; k + 1 < list->count; ++k) {
        list->entries[k] = list->entries[k + 1];
        list->origin[k] = list->origin[k + 1];
    }
    --list->count;
    return i < list->count ? i : -1;
}

int ButtonListMove(ButtonList* list, int i, int d) {
    if (i < 0 || i >= list->count) return i;
    // target is a gap counted before the removal, so a move down must pass one more: with four
    // entries, i = 1 and d = 1 give gap 3, which is index 2 once the entry is out.
    int target = i + d + (d > 0 ? 1 : 0);
    if (target < 0) target = 0;
    if (target > list->count) target = list->count;
    if (target == i) return i;
    int to = target > i ? target - 1 : target;
    const BtnSetEntry moving = list->entries[i];
    const int8_t origin = list->origin[i];
    // Removing first frees a slot, so the insertion also works on a list that was full.
    ButtonListDelete(list, i);
    ButtonListInsert(list, to, moving, origin);
    return to;
}
