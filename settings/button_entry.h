#pragma once
// The mouse-button remapping entries as the mouse-button page lists and edits them: the
// condition letters, the order of a sort by source, a new entry, the trigger word rebuilt by
// the edit dialog, the page's "BtnFlag" boxes, and the entry list with the rule list's row
// moves. Portable: no <windows.h>.
#include <cstdint>

#include "common/config.h"
#include "common/wchar16.h"

// Condition letters of the list's second column, in their order; "*" when none is set.
// `out` holds at least 10 units. Returns the length.
int FormatTriggerConditions(uint32_t trigger, WChar* out);

// Sort by the first column: by source; with equal sources and equal condition bits by the
// result (signed difference); with equal sources and different conditions, the larger
// condition mask first. Negative, 0 or positive like a comparison.
int CompareButtonEntries(const BtnSetEntry& a, const BtnSetEntry& b);

// A new entry: the wheel click, enabled, the input itself suppressed; no result.
constexpr BtnSetEntry kNewButtonEntry = {0x34000, 0};

// The edit dialog's boxes and the trigger bits they carry.
struct TriggerBox {
    int ctrl;
    uint32_t bit;
};
extern const TriggerBox kTriggerBoxes[13];
// The nine condition boxes, which a double click on the hint clears.
extern const int kConditionBoxIds[9];
enum : int {
    IdcTrigSource = 1084,
    IdcTrigEnabled = 1092,
    IdcTrigResult = 1086,
    IdcConditionHint = 1094
};
// The trigger word on OK: the source in bits 12-15 and the bits of the checked boxes.
uint32_t TriggerOnOk(int sourceIndex, uint32_t boxBits);

// The page's "BtnFlag": bits 0-2 from the boxes (start at launch, hidden wheel-to-point and
// activation), the others kept.
uint32_t BtnFlagOnOk(uint32_t old, bool atStart, bool wheelToPoint, bool activate);

// Result of a double click or Ctrl+wheel over the result field: the mouse button's key code
// (0 = left ... 4 = X2), and the wheel codes (towards = wheel down; horizontal only with Shift
// from the major version 6 on).
uint32_t ButtonResultForClick(int button);
uint32_t WheelResult(bool awayFromUser, bool shift, unsigned osMajor);

// The page's list: at most kBtnSetMax entries in order, each with the number it had in the
// file (-1 for a new one), which its command follows.
struct ButtonList {
    BtnSetEntry entries[kBtnSetMax];
    int8_t origin[kBtnSetMax];
    int count;
};
// Sorts by CompareButtonEntries in place, stable.
void SortButtonList(ButtonList* list);
// Inserts before `at` (at the end when negative or past it); -1 when the list is full.
int ButtonListInsert(ButtonList* list, int at, const BtnSetEntry& e, int8_t origin = -1);
// Deletes entry i; returns the index to select afterwards, -1 when none.
int ButtonListDelete(ButtonList* list, int i);
// The row move of the rule pages (see RuleListMove); returns the new index.
int ButtonListMove(ButtonList* list, int i, int d);
// Whether "新規" is enabled.
inline bool ButtonListCanAdd(const ButtonList& list) {
    return list.count < kBtnSetMax;
}
