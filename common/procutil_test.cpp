// The parent-chain walk over process tables, including the loops that reused ids produce.
#include "common/procutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

struct Table {
    std::map<uint32_t, uint32_t> parent;
    int lookups = 0;
};

bool Lookup(void* t, uint32_t id, uint32_t* parent) {
    Table* table = static_cast<Table*>(t);
    ++table->lookups;
    auto it = table->parent.find(id);
    if (it == table->parent.end()) return false;
    *parent = it->second;
    return true;
}

TEST(ParentChain, FindsAncestorsOnly) {
    // 4 <- 100 <- 200 <- 300, and 200 <- 301 (a sibling of 300).
    Table t{{{4, 0}, {100, 4}, {200, 100}, {300, 200}, {301, 200}}};
    struct Case {
        uint32_t ancestor, id;
        int want;
    } cases[] = {
        {200, 300, 1}, {100, 300, 1}, {4, 300, 1},   {301, 300, 0}, {300, 300, 0},
        {300, 200, 0}, {0, 300, 0},   {999, 300, 0}, {100, 999, 0}, {100, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAncestorInTable(c.ancestor, c.id, Lookup, &t), c.want)
            << c.ancestor << " of " << c.id;
}

TEST(ParentChain, EndsOnALoop) {
    // 300's parent died and its id went to 500, a child of 300: the recorded chain loops.
    Table t{{{300, 500}, {500, 300}, {700, 300}}};
    EXPECT_EQ(IsAncestorInTable(42, 700, Lookup, &t), 0);
    EXPECT_LE(t.lookups, 4);
    EXPECT_EQ(IsAncestorInTable(500, 700, Lookup, &t), 1); // met before the loop closes
    // A process recorded as its own parent.
    Table self{{{8, 8}}};
    EXPECT_EQ(IsAncestorInTable(42, 8, Lookup, &self), 0);
    EXPECT_EQ(self.lookups, 1);
}

TEST(ParentChain, EndsAfterTheStepLimit) {
    // A long chain 1 <- 2 <- ... <- 1000 without a loop.
    Table t;
    for (uint32_t id = 2; id <= 1000; ++id)
        t.parent[id] = id - 1;
    t.parent[1] = 0;
    EXPECT_EQ(IsAncestorInTable(1000 - kParentChainMaxSteps, 1000, Lookup, &t), 1);
    t.lookups = 0;
    EXPECT_EQ(IsAncestorInTable(1000 - kParentChainMaxSteps - 1, 1000, Lookup, &t), 0);
    EXPECT_EQ(t.lookups, kParentChainMaxSteps);
}

} // namespace
