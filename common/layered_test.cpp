/*
 * Checks the portable layering helpers with a table of found and missing functions, and with
 * extended styles that gain, keep or lose the layered bit; no window is needed.
 */
#include "common/layered.h"

#include <gtest/gtest.h>

#include "common/wndpoint.h"

namespace {

TEST(Layered, MaskOfTheFunctionsFound) {
    int dummy[kLayeredApiCount];
    struct Case {
        bool found[kLayeredApiCount];
        uint32_t mask;
    } cases[] = {
        {{false, false, false, false}, 0},
        {{true, true, true, true}, 0x17},
        {{true, false, false, false}, LAYERED_SETATTRIBUTES},
        {{false, false, false, true}, LAYERED_GETATTRIBUTES}, // 0x08 is never set
        {{false, true, true, false}, LAYERED_UPDATE | LAYERED_ANIMATE},
    };
    for (const Case& c : cases) {
        const void* procs[kLayeredApiCount];
        // The mask depends only on null or not null, so addresses of dummy ints can stand for
        // functions; they are never called.
        for (int i = 0; i < kLayeredApiCount; ++i)
            procs[i] = c.found[i] ? &dummy[i] : nullptr;
        EXPECT_EQ(LayeredMaskOf(procs), c.mask);
    }
    // Index 3 carries bit 0x10, so position and bit do not run in step.
    EXPECT_STREQ(kLayeredApi[3].name, "GetLayeredWindowAttributes");
}

TEST(Layered, ExStyleFollowsTheFlags) {
    constexpr uint32_t kOther = 0x00000208; // WS_EX_TOPMOST-like bits stay
    EXPECT_EQ(LayeredExStyle(kOther, KLWA_ALPHA), kOther | KWS_EX_LAYERED);
    EXPECT_EQ(LayeredExStyle(kOther | KWS_EX_LAYERED, KLWA_COLORKEY), kOther | KWS_EX_LAYERED);
    EXPECT_EQ(LayeredExStyle(kOther | KWS_EX_LAYERED, 0), kOther);
    EXPECT_EQ(LayeredExStyle(kOther, 0), kOther);
}

} // namespace
