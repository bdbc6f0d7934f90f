// Win32 side of the heap: the process heap, so blocks can be handed between modules.
#include "common/heap.h"

#include <windows.h>

void* HeapAllocBytes(size_t size) {
    return HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
}

void* HeapAllocZero(size_t size) {
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1);
}

void HeapFreeBytes(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}
