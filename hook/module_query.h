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
// The length of the path in the block: 0 when it is empty or has no terminator within size.
size_t ModuleAnswerLength(const char* block, size_t size);
// Copies the answer of length len into out (max bytes): whole when it is shorter than max, else
// its first max - 1 bytes; always terminated. Returns len.
size_t ModuleAnswerCopy(const char* block, size_t len, char* out, size_t max);
// How many bytes the answering process may write into the block for a size the question asked:
// never more than the block holds, 0 for a size below 2.
size_t ModuleAnswerWriteSize(uint64_t asked);
