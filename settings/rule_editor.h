#pragma once
// Decisions of the two rule editors (wheel rule, window rule) and their window picker: which
// check box carries which bit, the flags and value rebuilt on OK, the wheel editor's control
// dependencies, the title's clean-up, what a picked window fills in, the window menu's item
// text and the countdown. Portable: no <windows.h>.
#include <cstdint>

#include "common/wchar16.h"
#include "settings/rule_list.h"

// A check box and the bit it carries.
struct BitBox {
    int ctrl;
    uint32_t bit;
};

// Rule flags of both editors (0x10 only in the wheel editor; 1179, 1180, 1181 are hidden
// unless set).
enum : int {
    IdcRuleUse = 1168,
    IdcMatchId = 1171,
    IdcMatchFile = 1169,
    IdcMatchClass = 1170,
    IdcCaption = 1179,
    IdcClassPrefix = 1180,
    IdcPrefixCap = 1181,
    IdcTitle = 1173,
    IdcFile = 1174,
    IdcId = 1175,
    IdcClass = 1176,
    IdcPicker = 1177,
    IdcBrowse = 1178,
    IdcBitness = 1161,
    IdcPickHint = 1077,
    IdcVLines = 1143,
    IdcHColumns = 1145,
};
extern const BitBox kRuleFlagBoxes[7];
// Value bits of the wheel rule editor and of the window rule editor.
extern const BitBox kWheelValueBoxes[14];
extern const BitBox kWindowValueBoxes[6];

// OR of the bits whose boxes are checked; `checked` answers for a control id.
uint32_t BoxBits(const BitBox* boxes, int count, bool (*checked)(void* ctx, int ctrl), void* ctx);
// The mask of all bits of a table.
uint32_t BoxMask(const BitBox* boxes, int count);

// The flags word on OK: only the bits of the boxes; the in-use bit only with a match bit
// (identifier, file or class), so a rule that tests nothing is never active.
uint32_t RuleFlagsOnOk(uint32_t boxBits);
// The value word on OK: the bits of the table from the boxes, the others kept.
uint32_t RuleValueOnOk(uint32_t old, const BitBox* boxes, int count, uint32_t boxBits);

// Axis combos of the wheel editor ("なし", 1 ... 10, a page; `items` of them): a stored count
// n shows item n, the last item from 12 on; the last item or no selection (-1) stores 15.
int ScrollCountToIndex(uint32_t n, int items);
uint32_t ScrollIndexToCount(int index, int items);

// The wheel editor's enabled controls for a value word (the checked boxes as value bits).
struct WheelEditorEnables {
    bool passThrough;     // 1132, with wheel forwarding
    bool barSearch;       // 1127, with vertical or Shift horizontal conversion or cursor keys
    bool shiftHScroll;    // 1126, unless the horizontal wheel message is made instead
    bool barSearchAsKeys; // 1127 reads "左右キーに変換する(&B)" while cursor keys are on
};
WheelEditorEnables WheelEditorState(uint32_t valueBits);
// After a click on an axis box (unless Shift is held): the axis combo at "なし" moves to
// item 3 when that axis converts or detects. Returns the new index of each combo.
struct AxisCombos {
    int vertical;
    int horizontal;
};
AxisCombos AxisCombosAfterClick(uint32_t valueBits, AxisCombos now);

// The title on OK: '|' becomes a blank, it ends at the first CR or LF, and an empty title
// becomes `noTitle`.
void CleanRuleTitle(WChar* title, const WChar* noTitle);

// Which rule texts are too long for the file (in the code page), as IdcTitle, IdcFile or
// IdcClass of the first one, 0 when all fit.
int FirstTooLongText(const WChar* title, const WChar* file, const WChar* cls);

// What is known of a picked window.
struct PickedWindow {
    const WChar* ownText; // its own text (read with a bounded call), "" when none
    const WChar* topText; // the text of its top-level window
    const WChar* path;    // program file of its process, "" when unknown
    const WChar* cls;     // class name, "" on failure
    bool child;           // WS_CHILD
    int32_t ctrlId;       // GetDlgCtrlID
    int wow64;            // 1 32-bit, 0 64-bit, other values unknown
};
// The editor's fields the picker fills.
struct PickFields {
    WChar title[kRuleTextCap];
    WChar file[kRuleTextCap];
    WChar cls[kRuleTextCap];
    WChar id[16];         // the identifier field's text
    const WChar* bitness; // "64bit", "32bit" or ""
};
// Which boxes steer the fill.
struct PickBoxes {
    bool caption; // take the window's own text as the title
    bool file;
    bool cls;
    bool id;          // wheel editor only
    bool followTitle; // rule flag 0x10000
    bool fileBound;   // the program-file query is bound
};
// A title that is only the rule's name (no "Caption" match) is cut to what the file holds, at
// a character boundary; criteria are never cut (the editor refuses them when too long).
void FillRuleFromWindow(const PickedWindow& w, const PickBoxes& boxes, PickFields* fields);
// Cuts a text to at most kRuleTextBytes in the code page, at a character boundary.
void FitRuleText(WChar* text);

// Text of one entry of the top-level window menu: the title in double quotes (at most 63
// units read; longer than 62 becomes its first 60 and "..."), a blank and the class, ending at
// the first CR or LF. Returns the length; `out` holds kPickMenuTextCap units.
constexpr int kPickMenuTextCap = 160;
int FormatPickMenuText(const WChar* title, const WChar* cls, WChar* out);

// Countdown pick: 25 ticks of 200 ms; the seconds shown while `ticks` remain (rounded up).
constexpr int kCountdownTicks = 25;
constexpr unsigned kCountdownTickMs = 200;
int CountdownSeconds(int ticks);
