#include "common/instance_lock.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    bool existed, owned, answered;
    unsigned waitedMs;
    HeldName expect;
};

TEST(DecideHeldName, OnlyAnAnsweringCopyMakesASecondStart) {
    constexpr unsigned kBound = 3000;
    const Case cases[] = {
        {false, true, false, 0, HeldName::First},
        {false, false, false, 0, HeldName::First}, // created but could not be owned
        // Nobody owned the name: a process that only holds it, or a copy that ended.
        {true, true, false, 0, HeldName::First},
        {true, true, true, 0, HeldName::First},
        {true, false, true, 0, HeldName::Second},
        {true, false, true, 2999, HeldName::Second},
        {true, false, true, 5000, HeldName::Second},
        // Owned by someone whose window does not answer (yet): look on within the bound.
        {true, false, false, 0, HeldName::Look},
        {true, false, false, 2999, HeldName::Look},
        {true, false, false, 3000, HeldName::First},
        {true, false, false, 60000, HeldName::First},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideHeldName(c.existed, c.owned, c.answered, c.waitedMs, kBound), c.expect)
            << c.existed << c.owned << c.answered << " " << c.waitedMs;
}

} // namespace
