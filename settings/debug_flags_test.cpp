// "DebugFlag" from the debug dialog's boxes: one box per hook type, the five options, and
// nothing else survives.
#include "settings/debug_flags.h"

#include <gtest/gtest.h>

#include <set>

#include "common/config.h"

namespace {

// Takes the dialog's place: the context is a set of the control ids that count as checked.
bool InSet(void* ctx, int ctrl) {
    return static_cast<std::set<int>*>(ctx)->count(ctrl) != 0;
}

TEST(DebugFlags, BoxesAndBits) {
    struct Case {
        std::set<int> checked;
        uint32_t want;
    } cases[] = {
        {{}, 0},
        {{1183}, 0x1},        // WH_MSGFILTER
        {{1187, 1188}, 0x30}, // WH_GETMESSAGE, WH_CALLWNDPROC
        {{1198}, 0x8000},     // WH_MOUSE_LL
        {{1180, 1179}, DebugHookAtStart | DebugHookForeOnly},
        {{1181, 1182, 1199}, ReportGetMsg | ReportMouse | ReportLLMouse},
    };
    for (Case& c : cases)
        EXPECT_EQ(DebugFlagOnOk(InSet, &c.checked), c.want);
    std::set<int> all;
    for (const DebugBox& b : kDebugBoxes)
        all.insert(b.ctrl);
    // A set drops duplicates, so the full size shows that no two boxes share a control id.
    EXPECT_EQ(all.size(), static_cast<size_t>(kDebugBoxCount));
    // The sixteen hook types fill 0xFFFF and the five options make up 0x13300000.
    EXPECT_EQ(DebugFlagOnOk(InSet, &all), 0x1330FFFFu)
        << "bit 18 and the others without a box are gone";
}

TEST(DebugFlags, HookTypesThatCannotBeBlocked) {
    std::set<int> disabled;
    for (const DebugBox& b : kDebugBoxes)
        if (b.disabled) disabled.insert(b.ctrl);
    // The ids are 1184 plus the hook types 8, 11, 13 and 14.
    EXPECT_EQ(disabled, (std::set<int>{1192, 1195, 1197, 1198}));
}

} // namespace
