// Feeds arbitrary answer blocks (written by another process) and buffer sizes to the reading
// of the module-name answer, and checks that nothing is read or written out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hook/module_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t max = data[0];
    // The block exactly as large as the shared one; the rest of the input is its content.
    char block[kModuleAnswerSize];
    std::memset(block, 0x5A, sizeof block);
    const size_t n = size - 1 < sizeof block ? size - 1 : sizeof block;
    std::memcpy(block, data + 1, n);
    const size_t len = ModuleAnswerLength(block, sizeof block);
    if (len >= sizeof block || (len && std::memchr(block, 0, len))) abort();
    char* out = max ? static_cast<char*>(std::malloc(max)) : nullptr;
    if (ModuleAnswerCopy(block, len, out, max) != len) abort();
    if (out && std::strlen(out) != (len < max ? len : max - 1)) abort();
    std::free(out);
    // Whatever a late answerer left in the slot, only the answer to this question counts.
    const uint32_t word = static_cast<uint32_t>(len * 2654435761u);
    const uint32_t question = ModuleNextQuestion(data[0] | (static_cast<uint32_t>(len) << 8));
    const uint16_t atom = ModuleAnswerFor(word, question);
    if (atom && (word >> 16) != question) abort();
    if (ModuleAnswerFor(ModuleAnswerWord(question, 0xC001), question) != 0xC001) abort();
    if (ModuleAnswerWriteSize(static_cast<uint64_t>(len) << (data[0] & 31)) > kModuleAnswerSize)
        abort();
    return 0;
}
