/*
 * Builds the object names and packs or unpacks the numbers that an asking and an answering process
 * exchange about a program path, with no system calls and no shared state. Both sides derive a
 * name from the same number, which is how they meet at one object. ModuleAnswerLength has to run
 * before ModuleAnswerCopy, which does not check len against the block.
 */
#include "hook/module_query.h"

void ModuleAnswerName(uint32_t pidWord, WChar out[kModuleAnswerNameSize]) {
    static const char kStem[] = "KeloMsgGetModule ";
    size_t n = 0;
    for (const char* s = kStem; *s; ++s)
        out[n++] = static_cast<WChar>(*s);
    // At most 65535, so 17 stem characters, five digits and the terminator take 23 of the 24
    // places.
    uint32_t v = pidWord & 0xFFFF;
    WChar digits[5];
    size_t d = 0;
    // The body runs once even for 0, giving "0" instead of no digit.
    do {
        digits[d++] = static_cast<WChar>('0' + v % 10);
        v /= 10;
    } while (v);
    while (d)
        out[n++] = digits[--d];
    out[n] = 0;
}

void ModuleEventName(uint32_t nonce, WChar out[kModuleEventNameSize]) {
    static const char kStem[] = " K_GetModule ";
    size_t n = 0;
    for (const char* s = kStem; *s; ++s)
        out[n++] = static_cast<WChar>(*s);
    for (int shift = 28; shift >= 0; shift -= 4) {
        const unsigned d = (nonce >> shift) & 0xF;
        out[n++] = static_cast<WChar>(d < 10 ? '0' + d : 'A' + d - 10);
    }
    out[n] = 0;
}

size_t ModuleAnswerLength(const char* block, size_t size) {
    if (!block) return 0;
    for (size_t i = 0; i < size; ++i)
        if (!block[i]) return i;
    return 0;
}

size_t ModuleAnswerCopy(const char* block, size_t len, char* out, size_t max) {
    if (out && max) {
        const size_t n = len < max ? len : max - 1;
        for (size_t i = 0; i < n; ++i)
            out[i] = block[i];
        out[n] = 0;
    }
    return len;
}

uint32_t ModuleAnswerWord(uint32_t question, uint16_t atom) {
    return ((question & 0xFFFF) << 16) | atom;
}

uint16_t ModuleAnswerFor(uint32_t word, uint32_t question) {
    if (!question || (word >> 16) != (question & 0xFFFF)) return 0;
    return static_cast<uint16_t>(word & 0xFFFF);
}

uint32_t ModuleNextQuestion(uint32_t last) {
    // 0xFFFF + 1 masks to 0, which ModuleAnswerFor rejects, so numbering restarts at 1.
    const uint32_t next = (last + 1) & 0xFFFF;
    return next ? next : 1;
}

size_t ModuleAnswerWriteSize(uint64_t asked) {
    if (asked < 2) return 0;
    return asked < kModuleAnswerSize ? static_cast<size_t>(asked) : kModuleAnswerSize;
}
