#pragma once
// The answer record of the module-name question asked through the registered message: a
// 260-byte shared block, named after the owning process, into which that process writes its
// program path. The block is written by another process, so its bytes are read only through
// ModuleAnswerLength.
#include <cstddef>
#include <cstdint>

#include "common/wchar16.h"

constexpr size_t kModuleAnswerSize = 260;
// "KeloMsgGetModule " and at most five digits.
constexpr size_t kModuleAnswerNameSize = 24;

// The block's name for the low 16 bits of the owning process's id ("KeloMsgGetModule 1234").
void ModuleAnswerName(uint32_t pidWord, WChar out[kModuleAnswerNameSize]);

// The atom protocol's event, named after a fresh random nonce of each question so that no other
// process can make it first: " K_GetModule " and eight hexadecimal digits.
constexpr size_t kModuleEventNameSize = 22;
void ModuleEventName(uint32_t nonce, WChar out[kModuleEventNameSize]);
// The question's WM_NULL lParam: its number low, its event's nonce high (lParam is 64 bits
// wide on this platform).
inline uint64_t ModuleQuestionParam(uint32_t question, uint32_t nonce) {
    return static_cast<uint64_t>(nonce) << 32 | question;
}
inline uint32_t ModuleQuestionNumber(uint64_t param) {
    return static_cast<uint32_t>(param);
}
inline uint32_t ModuleQuestionNonce(uint64_t param) {
    return static_cast<uint32_t>(param >> 32);
}
// The length of the path in the block: 0 when it is empty or has no terminator within size.
size_t ModuleAnswerLength(const char* block, size_t size);
// Copies the answer of length len into out (max bytes): whole when it is shorter than max, else
// its first max - 1 bytes; always terminated. Returns len.
size_t ModuleAnswerCopy(const char* block, size_t len, char* out, size_t max);
// The atom protocol's answer word: the atom in the low 16 bits, the number of the question it
// answers in the high 16 bits (question numbers run from 1 to 0xFFFF).
uint32_t ModuleAnswerWord(uint32_t question, uint16_t atom);
// The atom of an answer word when it answers this question, else 0 (an answer that came too
// late for an earlier question, which the asker deletes instead).
uint16_t ModuleAnswerFor(uint32_t word, uint32_t question);
// The number of the next question after `last`, never 0.
uint32_t ModuleNextQuestion(uint32_t last);
// How many bytes the answering process may write into the block for a size the question asked:
// never more than the block holds, 0 for a size below 2.
size_t ModuleAnswerWriteSize(uint64_t asked);
