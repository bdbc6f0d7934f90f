/*
 * Holds the decisions behind two rule dialogs as plain functions over bits, indexes and text
 * buffers, so they run without a window. On OK the caller turns its check boxes into bits with
 * BoxBits, and RuleFlagsOnOk and RuleValueOnOk build the stored words from those.
 * FillRuleFromWindow goes the other way: it writes a picked window's texts into the fields, using
 * FitRuleText and the same byte limit that FirstTooLongText tests. No state is kept between calls;
 * the tables are constant.
 */
#include "settings/rule_editor.h"

#include "common/config.h"

const BitBox kRuleFlagBoxes[7] = {
    {IdcRuleUse, kRuleInUse},         {IdcMatchId, kRuleMatchId},
    {IdcMatchFile, kRuleMatchFile},   {IdcMatchClass, kRuleMatchClass},
    {IdcCaption, kRuleMatchTitle},    {IdcClassPrefix, kRuleClassPrefix},
    {IdcPrefixCap, kRuleTitlePrefix},
};

const BitBox kWheelValueBoxes[14] = {
    {1124, WheelToPoint},      {1132, WheelPassThrough},   {1130, WheelActivate},
    {1095, WheelFocus},        {1125, WheelToVScroll},     {1126, ShiftWheelToHScroll},
    {1129, VScrollBarDetect},  {1061, HScrollBarDetect},   {1127, ScrollBarSearch},
    {1136, PreciseScroll},     {1128, CursorKeyScroll},    {1135, CtrlPageScroll},
    {1200, KeepIncomingWheel}, {1133, ShiftWheelToHWheel},
};

const BitBox kWindowValueBoxes[6] = {
    {1137, Snap},      {1153, SnapInside},      {1138, MoveAlpha},
    {1139, SizeAlpha}, {1140, NoWheelClickWnd}, {1154, NoSnapTarget},
};

uint32_t BoxBits(const BitBox* boxes, int count, bool (*checked)(void* ctx, int ctrl), void* ctx) {
    uint32_t bits = 0;
    for (int i = 0; i < count; ++i)
        if (checked(ctx, boxes[i].ctrl)) bits |= boxes[i].bit;
    return bits;
}

uint32_t BoxMask(const BitBox* boxes, int count) {
    uint32_t mask = 0;
    for (int i = 0; i < count; ++i)
        mask |= boxes[i].bit;
    return mask;
}

uint32_t RuleFlagsOnOk(uint32_t boxBits) {
    uint32_t flags = boxBits & BoxMask(kRuleFlagBoxes, 7);
    // The title, class-prefix and title-prefix bits do not count as a match: in-use plus title,
    // 0x81, becomes 0x80.
    if (!(flags & (kRuleMatchId | kRuleMatchFile | kRuleMatchClass))) flags &= ~kRuleInUse;
    return flags;
}

uint32_t RuleValueOnOk(uint32_t old, const BitBox* boxes, int count, uint32_t boxBits) {
    uint32_t mask = BoxMask(boxes, count);
    // With the wheel table's mask 0x3FFF, an old 0xFFFFFFFF and box bits 0x2001 give 0xFFFFE001.
    return (old & ~mask) | (boxBits & mask);
}

int ScrollCountToIndex(uint32_t n, int items) {
    if (items <= 0) return -1;
    int last = items - 1;
    // The test against 12 comes first, so a huge stored count never reaches the cast, where it
    // could turn negative and pass as a small index. With 12 items, 11 and 15 both give index 11.
    return n >= 12 || static_cast<int>(n) > last ? last : static_cast<int>(n);
}

uint32_t ScrollIndexToCount(int index, int items) {
    if (index < 0 || index >= items - 1) return ScrollByPage;
    return static_cast<uint32_t>(index);
}

WheelEditorEnables WheelEditorState(uint32_t v) {
    WheelEditorEnables e;
    e.passThrough = (v & WheelToPoint) != 0;
    e.barSearch = (v & (WheelToVScroll | ShiftWheelToHScroll | CursorKeyScroll)) != 0;
    e.shiftHScroll = !(v & ShiftWheelToHWheel);
    e.barSearchAsKeys = (v & CursorKeyScroll) != 0;
    return e;
}

AxisCombos AxisCombosAfterClick(uint32_t v, AxisCombos now) {
    if (now.vertical == 0 && (v & (WheelToVScroll | VScrollBarDetect))) now.vertical = 3;
    if (now.horizontal == 0 && (v & (ShiftWheelToHScroll | HScrollBarDetect))) now.horizontal = 3;
    return now;
}

void CleanRuleTitle(WChar* title, const WChar* noTitle) {
    int i = 0;
    for (; title[i]; ++i) {
        if (title[i] == KW('\r') || title[i] == KW('\n')) break;
        if (title[i] == KW('|')) title[i] = KW(' ');
    }
    title[i] = 0;
    // Reached for an empty title and for one that starts with a line break; a lone '|' became a
    // blank and counts as text.
    if (i == 0) CopyRuleText(title, noTitle);
}

int FirstTooLongText(const WChar* title, const WChar* file, const WChar* cls) {
    if (RuleTextBytes(title) > kRuleTextBytes) return IdcTitle;
    if (RuleTextBytes(file) > kRuleTextBytes) return IdcFile;
    if (RuleTextBytes(cls) > kRuleTextBytes) return IdcClass;
    return 0;
}

namespace {

int TextLen(const WChar* s) {
    int n = 0;
    while (s && s[n])
        ++n;
    return n;
}

void FormatDecimal(WChar* out, int32_t v, bool asUnsigned) {
    WChar buf[12];
    int k = 0;
    uint32_t u = static_cast<uint32_t>(v);
    bool negative = !asUnsigned && v < 0;
    // Negating in unsigned arithmetic also works for the smallest int32_t, whose positive value
    // does not fit the signed type.
    if (negative) u = 0u - u;
    do {
        buf[k++] = static_cast<WChar>(KW('0') + u % 10);
        u /= 10;
    } while (u);
    int n = 0;
    if (negative) out[n++] = KW('-');
    while (k)
        out[n++] = buf[--k];
    out[n] = 0;
}

} // namespace

void FillRuleFromWindow(const PickedWindow& w, const PickBoxes& b, PickFields* f) {
    // Length of the title so far. Once it is nonzero, the file, class and identifier fallbacks
    // below leave the title alone, so their order sets the priority. A window without text keeps
    // an old title.
    int a = TextLen(f->title);
    if (b.followTitle || a == 0) {
        const WChar* text = b.caption ? w.ownText : w.topText;
        if (TextLen(text)) {
            CopyRuleText(f->title, text);
            a = TextLen(f->title);
        }
    }
    if (b.file && b.fileBound) {
        CopyRuleText(f->file, w.path);
        if (b.followTitle && a == 0 && f->file[0]) {
            CopyRuleText(f->title, f->file);
            a = TextLen(f->title);
        }
    } else if (!b.file && b.followTitle) {
        f->file[0] = 0;
    }
    if (b.cls) {
        CopyRuleText(f->cls, w.cls);
        if (b.followTitle && a == 0 && f->cls[0]) {
            CopyRuleText(f->title, f->cls);
            a = TextLen(f->title);
        }
    } else if (b.followTitle) {
        f->cls[0] = 0;
    }
    // ctrlId is used only for a child; for a top-level window the field is emptied if the rule
    // follows and otherwise kept.
    if (b.id && w.child) {
        FormatDecimal(f->id, w.ctrlId, false);
        if (b.followTitle && a == 0) FormatDecimal(f->title, w.ctrlId, true);
    } else if (b.followTitle) {
        f->id[0] = 0;
    }
    if (!b.caption) FitRuleText(f->title);
    f->bitness = w.wow64 == 0 ? KW("64bit") : w.wow64 == 1 ? KW("32bit") : KW("");
}

void FitRuleText(WChar* text) {
    int n = TextLen(text);
    while (n > 0 && RuleTextBytes(text) > kRuleTextBytes) {
        --n;
        if (n > 0 && text[n] >= 0xDC00 && text[n] <= 0xDFFF) --n; // never half a surrogate pair
        text[n] = 0;
    }
}

int FormatPickMenuText(const WChar* title, const WChar* cls, WChar* out) {
    int n = 0;
    auto put = [&](WChar c) {
        // Leaves the last place for the terminator; units beyond that are dropped.
        if (n < kPickMenuTextCap - 1) out[n++] = c;
    };
    put(KW('"'));
    // Only the first 63 units are read from the window.
    int len = TextLen(title);
    if (len > 63) len = 63;
    if (len > 62) {
        for (int i = 0; i < 60; ++i)
            put(title[i]);
        put(KW('.'));
        put(KW('.'));
        put(KW('.'));
    } else {
        for (int i = 0; i < len; ++i)
            put(title[i]);
    }
    put(KW('"'));
    put(KW(' '));
    for (int i = 0; cls && cls[i]; ++i)
        put(cls[i]);
    out[n] = 0;
    for (int i = 0; i < n; ++i)
        if (out[i] == KW('\r') || out[i] == KW('\n')) {
            // Cutting after assembly covers title and class alike; a break in the title also drops
            // the closing quote and the class.
            out[i] = 0;
            return i;
        }
    return n;
}

int CountdownSeconds(int ticks) {
    // The division truncates before the 1 is added: 19 ticks are 3800 ms, so 3 + 1 = 4.
    return ticks * static_cast<int>(kCountdownTickMs) / 1000 + 1;
}
