#pragma once
// The parent chain of a process, walked over a table of (process id, parent id) pairs.
// Portable; the Win32 side reads the table from one toolhelp snapshot (wndutil.h).
#include <cstdint>

// Process ids are reused, so a recorded parent id may name a younger process and the chain
// may loop. The walk ends on an id it has met before and after this many steps.
constexpr int kParentChainMaxSteps = 64;

// Looks up `id` in the table; false when it is not listed.
using ParentLookup = bool (*)(void* table, uint32_t id, uint32_t* parent);

// 1 when `ancestor` is the parent, grandparent and so on of `id`; 0 otherwise, also when the
// chain breaks off, reaches id 0, loops or runs longer than kParentChainMaxSteps.
int IsAncestorInTable(uint32_t ancestor, uint32_t id, ParentLookup lookup, void* table);
