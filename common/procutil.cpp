/*
 * Climbs the parent chain one lookup at a time, keeping the ids it has met so that a loop ends the
 * walk.
 */
#include "common/procutil.h"

int IsAncestorInTable(uint32_t ancestor, uint32_t id, ParentLookup lookup, void* table) {
    // One slot for the starting id and one for each step.
    uint32_t seen[kParentChainMaxSteps + 1];
    int count = 0;
    seen[count++] = id;
    for (int step = 0; step < kParentChainMaxSteps; ++step) {
        uint32_t parent = 0;
        if (!lookup(table, id, &parent) || parent == 0) return 0;
        if (parent == ancestor) return 1;
        for (int i = 0; i < count; ++i)
            if (seen[i] == parent) return 0;
        seen[count++] = parent;
        id = parent;
    }
    return 0;
}
