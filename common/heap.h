#pragma once
// Memory for texts and lists: the process heap on Windows (HeapAlloc), malloc on the host.
// Results are null on failure; nothing throws.
#include <cstddef>

void* HeapAllocBytes(size_t size);
void* HeapAllocZero(size_t size);
void HeapFreeBytes(void* block);

#ifndef _WIN32
// Host builds only: the next `count` allocations succeed, every later one fails, until the
// test calls it again with a negative count. Lets tests reach the allocation-failure paths.
void HeapFailAfter(long count);
#endif
