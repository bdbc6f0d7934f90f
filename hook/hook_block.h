#pragma once
// The block the hooks act on is a named file mapping of the main program's process. Its name
// is published in the DLL's shared section, which any process can write, so a reader takes it
// only when the block's own header repeats the publication (and its publisher passes the
// checks of hook/hook_block_win.cpp).
#include <cstdint>

#include "common/wchar16.h"

constexpr uint32_t kHookBlockMagic = 0x4B6C4842; // "BHlK"
// "Local\KeloHookBlock.PPPPPPPP.SSSSSSSS" and its terminator.
constexpr int kHookBlockNameSize = 38;

// What the publisher writes first into its block.
struct HookBlockHeader {
    uint32_t magic;
    uint32_t size;   // of the whole block structure
    uint32_t pid;    // the publisher's process
    uint32_t serial; // tells apart the blocks one process created
};

// The published word: the publisher's process id high, the serial low; 0 is none.
inline uint64_t HookBlockPublication(uint32_t pid, uint32_t serial) {
    return static_cast<uint64_t>(pid) << 32 | serial;
}

// The mapping's name for a publication; false (and an empty name) for none.
bool HookBlockName(uint64_t publication, WChar out[kHookBlockNameSize]);

// The header belongs to a block of this publication and this layout.
bool HookBlockHeaderMatches(const HookBlockHeader& h, uint64_t publication, uint32_t size);
