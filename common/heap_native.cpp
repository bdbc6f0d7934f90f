// Host side of the heap: malloc, with a countdown that lets tests make allocations fail.
#include "common/heap.h"

#include <cstdlib>

namespace {
// Allocations still allowed before failures start; negative means no limit.
long g_allowed = -1;

bool MayAllocate() {
    if (g_allowed < 0) return true;
    if (g_allowed == 0) return false;
    --g_allowed;
    return true;
}
} // namespace

void* HeapAllocBytes(size_t size) {
    if (!MayAllocate()) return nullptr;
    return std::malloc(size ? size : 1);
}

void* HeapAllocZero(size_t size) {
    if (!MayAllocate()) return nullptr;
    return std::calloc(1, size ? size : 1);
}

void HeapFreeBytes(void* block) {
    std::free(block);
}

void HeapFailAfter(long count) {
    g_allowed = count < 0 ? -1 : count;
}
