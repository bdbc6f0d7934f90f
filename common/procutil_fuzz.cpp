// The parent chain over a process table from arbitrary bytes: ids from a small set, so that
// reused ids, loops, self-parents and ids listed twice come up often. The walk is checked
// against the chain written out first: the answer is 1 exactly when the ancestor comes up within
// the step limit before the chain breaks off, reaches 0 or meets an id again.
// fuzz-max-len: 2048 (a snapshot of a few hundred processes)
#include <cstdint>
#include <vector>

#include "common/procutil.h"
#include "tests/fuzz_input.h"

namespace {

struct Entry {
    uint32_t id;
    uint32_t parent;
};

struct Table {
    std::vector<Entry> entries;
    int lookups;
};

// As a snapshot is searched: the first entry of the id counts.
bool Lookup(void* t, uint32_t id, uint32_t* parent) {
    auto* table = static_cast<Table*>(t);
    ++table->lookups;
    for (const Entry& e : table->entries)
        if (e.id == id) {
            *parent = e.parent;
            return true;
        }
    return false;
}

uint32_t Id(FuzzInput& in) {
    const uint8_t b = in.U8();
    return b < 240 ? b % 24 : in.U32(); // mostly a small set, 0 included
}

int Reference(const Table& t, uint32_t ancestor, uint32_t id) {
    std::vector<uint32_t> chain{id};
    for (;;) {
        bool listed = false;
        uint32_t parent = 0;
        for (const Entry& e : t.entries)
            if (e.id == chain.back()) {
                listed = true;
                parent = e.parent;
                break;
            }
        if (!listed || parent == 0) return 0;
        if (parent == ancestor)
            return static_cast<int>(chain.size()) <= kParentChainMaxSteps ? 1 : 0;
        for (uint32_t seen : chain)
            if (seen == parent) return 0;
        chain.push_back(parent);
        if (static_cast<int>(chain.size()) > kParentChainMaxSteps) return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const bool longChain = in.Bit();
    // On the long chain the ancestor is one of its ids, near the step limit most often.
    const uint32_t ancestor = longChain ? 1000 + in.U8() % 90 : Id(in);
    const uint32_t id = Id(in);
    Table t{{}, 0};
    while (in.n) {
        const uint32_t a = Id(in);
        t.entries.push_back({a, Id(in)});
    }
    if (longChain) // a straight chain longer than the step limit, then whatever the input says
        for (uint32_t i = 0; i < 80; ++i)
            t.entries.insert(t.entries.begin(), Entry{1000 + i, 1001 + i});
    const int got = IsAncestorInTable(ancestor, longChain ? 1000 : id, Lookup, &t);
    FuzzCheck(got == Reference(t, ancestor, longChain ? 1000 : id));
    FuzzCheck(t.lookups <= kParentChainMaxSteps);
    return 0;
}
