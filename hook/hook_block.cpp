/*
 * Turns a publication into a mapping name and checks a block's header against the same word. Both
 * split it alike, process id high and serial low, and both refuse a zero process id.
 */
#include "hook/hook_block.h"

namespace {

WChar* PutHex(WChar* out, uint32_t v) {
    // Goes from the top four bits down and keeps leading zeros: 0x1234 becomes 00001234.
    for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t d = (v >> shift) & 0xF;
        *out++ = static_cast<WChar>(d < 10 ? '0' + d : 'A' + d - 10);
    }
    return out;
}

} // namespace

bool HookBlockName(uint64_t publication, WChar out[kHookBlockNameSize]) {
    out[0] = 0;
    const uint32_t pid = static_cast<uint32_t>(publication >> 32);
    if (!pid) return false;
    static const char kStem[] = "Local\\KeloHookBlock.";
    WChar* p = out;
    for (const char* s = kStem; *s; ++s)
        *p++ = static_cast<WChar>(*s);
    p = PutHex(p, pid);
    *p++ = '.';
    p = PutHex(p, static_cast<uint32_t>(publication));
    *p = 0;
    return true;
}

bool HookBlockHeaderMatches(const HookBlockHeader& h, uint64_t publication, uint32_t size) {
    return publication >> 32 && h.magic == kHookBlockMagic && h.size == size &&
           h.pid == static_cast<uint32_t>(publication >> 32) &&
           h.serial == static_cast<uint32_t>(publication);
}
