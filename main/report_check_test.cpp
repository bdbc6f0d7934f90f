/*
 * Checks the two portable halves of the report check: the table that says what a report needs, and
 * the comparison of those needs with gathered facts. The times are made-up tick counts, so the
 * bound and the counter's wrap are tested without a clock or real windows.
 */
#include "main/report_check.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWheel = 0x020A, kNcMUp = 0x00A8, kEnter = 0x0231, kNotify = 0x004E;

// The rest stays zero: no own hook runs and no named window matches, so a test switches on just
// the facts it examines.
ReportFacts Facts(uint32_t postedAt, uint32_t lastInput) {
    ReportFacts f = {};
    f.postedAt = postedAt;
    f.lastInput = lastInput;
    return f;
}

TEST(ReportNeeds, ActionsNeedTheirInputAndShowingNeedsNothing) {
    EXPECT_EQ(ReportNeeds(RsGetMsg, kWheel), uint32_t(NeedWheel));
    EXPECT_EQ(ReportNeeds(RsGetMsg, kNcMUp), uint32_t(NeedButton));
    EXPECT_EQ(ReportNeeds(RsCallWnd, kEnter), uint32_t(NeedForeground));
    EXPECT_EQ(ReportNeeds(RsCallWnd, kNotify), uint32_t(NeverAct)) << "the old desktop report";
    EXPECT_EQ(ReportNeeds(RsDesktop, kNotify),
              uint32_t(NeedButton | NeedUnderCursor | NeedDesktopView));
    // A code without a row is refused for RsDesktop, while the other sources answer NeedNothing
    // for one.
    EXPECT_EQ(ReportNeeds(RsDesktop, kWheel), uint32_t(NeverAct));
    EXPECT_EQ(ReportNeeds(RsGetMsg, 0x0204), uint32_t(NeedNothing)) << "the scroll tip";
    EXPECT_EQ(ReportNeeds(RsMouse, 0x0200), uint32_t(NeedNothing)) << "a move ends an effect";
}

TEST(ReportAgrees, InputWithinTheTimeOfThePost) {
    // The age is a signed difference of unsigned ticks. The bound accepts 1000 ms and refuses
    // 1001; input after the post gives -100 and passes; across the wrap, 10 - 0xFFFFFF00 is 266.
    struct Case {
        const char* what;
        uint32_t needs;
        ReportFacts f;
        bool agrees;
    } cases[] = {
        {"input just before", NeedWheel, Facts(5000, 4990), true},
        {"input at the bound", NeedButton, Facts(5000, 5000 - kReportInputMs), true},
        {"input past the bound", NeedButton, Facts(5000, 4999 - kReportInputMs), false},
        {"input after the post", NeedWheel, Facts(5000, 5100), true},
        {"across the tick wrap", NeedWheel, Facts(10, 0xFFFFFF00u), true},
        {"idle for long", NeedWheel, Facts(0x80000000u, 5), false},
        {"nothing needed", NeedNothing, Facts(0x80000000u, 5), true},
        {"never", NeverAct, Facts(5000, 5000), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportAgrees(c.needs, c.f), c.agrees) << c.what;
}

TEST(ReportAgrees, TheOwnLowLevelHookTellsTheKind) {
    ReportFacts f = Facts(5000, 4990); // some input, say a key
    f.llRuns = true;
    // The wheel turn is 4000 ms older than the post and the button only 20, so the same facts
    // refuse one need and meet the other.
    f.llWheelAt = 1000;
    f.llButtonAt = 4980;
    EXPECT_FALSE(ReportAgrees(NeedWheel, f)) << "no wheel turn the hook saw";
    EXPECT_TRUE(ReportAgrees(NeedButton, f));
    f.llRuns = false;
    EXPECT_TRUE(ReportAgrees(NeedWheel, f)) << "without the hook, any input";
}

TEST(ReportAgrees, TheNamedWindowWhereTheReportSaysItIs) {
    ReportFacts f = Facts(5000, 4990);
    const uint32_t desktop = ReportNeeds(RsDesktop, kNotify);
    // The button part is already met by input 10 ms before, so this refusal comes from the window
    // facts.
    EXPECT_FALSE(ReportAgrees(desktop, f));
    f.namedUnderCursor = true;
    EXPECT_FALSE(ReportAgrees(desktop, f)) << "under the cursor, but not the desktop's view";
    f.namedDesktopView = true;
    EXPECT_TRUE(ReportAgrees(desktop, f));
    EXPECT_FALSE(ReportAgrees(NeedForeground, f));
    f.namedForeground = true;
    EXPECT_TRUE(ReportAgrees(NeedForeground, f));
}

} // namespace
