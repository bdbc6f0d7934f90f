/*
 * Checks the helpers of both module-name protocols on plain values and local buffers, so no window
 * or second process is needed. The cases cluster at the limits: the low 16 bits of a number, a
 * block without a terminator, a buffer one byte short and sizes around 260. Filler bytes put into
 * the buffers beforehand make a missing terminator or a write too far visible.
 */
#include "hook/module_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::basic_string<WChar> Name(uint32_t pid) {
    WChar out[kModuleAnswerNameSize];
    ModuleAnswerName(pid, out);
    return out;
}

TEST(ModuleAnswer, NameFromTheLowWordOfTheProcessId) {
    EXPECT_EQ(Name(1234), KW("KeloMsgGetModule 1234"));
    EXPECT_EQ(Name(0), KW("KeloMsgGetModule 0"));
    EXPECT_EQ(Name(0xFFFF), KW("KeloMsgGetModule 65535"));
    // Only the low word 0x5678 counts, which is 22136 in decimal.
    EXPECT_EQ(Name(0x12345678), KW("KeloMsgGetModule 22136"));
}

TEST(ModuleAnswer, EventNameAndQuestionCarryTheNonce) {
    WChar out[kModuleEventNameSize];
    ModuleEventName(0x0123ABCDu, out);
    EXPECT_EQ(std::basic_string<WChar>(out), KW(" K_GetModule 0123ABCD"));
    ModuleEventName(0xFFFFFFFFu, out);
    EXPECT_EQ(std::basic_string<WChar>(out), KW(" K_GetModule FFFFFFFF"));
    // 13 stem characters, eight digits and the terminator fill the 22 places exactly.
    EXPECT_EQ(std::basic_string<WChar>(out).size() + 1, kModuleEventNameSize);
    const uint64_t param = ModuleQuestionParam(0xFFFFu, 0x89ABCDEFu);
    EXPECT_EQ(ModuleQuestionNumber(param), 0xFFFFu);
    EXPECT_EQ(ModuleQuestionNonce(param), 0x89ABCDEFu);
}

TEST(ModuleAnswer, LengthNeedsATerminatorInsideTheBlock) {
    char block[kModuleAnswerSize] = {};
    EXPECT_EQ(ModuleAnswerLength(block, sizeof block), 0u) << "no answer";
    std::strcpy(block, "C:\\app\\probe.exe");
    EXPECT_EQ(ModuleAnswerLength(block, sizeof block), 16u);
    std::memset(block, 'x', sizeof block);
    EXPECT_EQ(ModuleAnswerLength(block, sizeof block), 0u) << "unterminated";
    block[sizeof block - 1] = 0;
    // The terminator in the last byte gives the longest length that can be returned, 259.
    EXPECT_EQ(ModuleAnswerLength(block, sizeof block), sizeof block - 1);
    EXPECT_EQ(ModuleAnswerLength(nullptr, 10), 0u);
}

TEST(ModuleAnswer, CopyCutsToTheBuffer) {
    const char path[] = "C:\\Program Files\\app\\a.exe"; // 26
    const size_t len = std::strlen(path);
    char out[40];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(ModuleAnswerCopy(path, len, out, 10), len);
    EXPECT_STREQ(out, "C:\\Progra") << "nine bytes and a terminator";
    EXPECT_EQ(out[10], '#') << "nothing written behind the buffer";
    EXPECT_EQ(ModuleAnswerCopy(path, len, out, sizeof out), len);
    EXPECT_STREQ(out, path);
    // With max equal to len, 26, the terminator needs the last place, so 25 bytes are copied.
    EXPECT_EQ(ModuleAnswerCopy(path, len, out, len), len);
    EXPECT_EQ(std::strlen(out), len - 1) << "exactly the path's length: one byte short";
    EXPECT_EQ(ModuleAnswerCopy(path, len, nullptr, 0), len) << "the length without a buffer";
}

TEST(ModuleAnswer, OnlyTheAnswerToThisQuestionCounts) {
    const uint32_t word = ModuleAnswerWord(7, 0xC123);
    EXPECT_EQ(word, 0x0007C123u);
    EXPECT_EQ(ModuleAnswerFor(word, 7), 0xC123) << "its own answer";
    EXPECT_EQ(ModuleAnswerFor(word, 8), 0) << "a late answer to the question before";
    EXPECT_EQ(ModuleAnswerFor(0, 7), 0) << "no answer";
    // Both numbers have the low word 7, so the word 0x00070005 matches the question.
    EXPECT_EQ(ModuleAnswerFor(ModuleAnswerWord(0x10007, 5), 0x20007), 5)
        << "numbers wrap at 16 bits";
    // The high half of 5 is 0 and would match question 0, so this needs the explicit test for 0.
    EXPECT_EQ(ModuleAnswerFor(5, 0), 0) << "question 0 is never asked";
    EXPECT_EQ(ModuleNextQuestion(1), 2u);
    EXPECT_EQ(ModuleNextQuestion(0xFFFF), 1u) << "never 0";
    // The 32-bit addition wraps to 0 before the mask, and 0 becomes 1.
    EXPECT_EQ(ModuleNextQuestion(0xFFFFFFFF), 1u);
}

TEST(ModuleAnswer, WriteSizeNeverPassesTheBlock) {
    EXPECT_EQ(ModuleAnswerWriteSize(0), 0u);
    EXPECT_EQ(ModuleAnswerWriteSize(1), 0u);
    EXPECT_EQ(ModuleAnswerWriteSize(2), 2u);
    EXPECT_EQ(ModuleAnswerWriteSize(260), 260u);
    EXPECT_EQ(ModuleAnswerWriteSize(261), 260u);
    // This is also what a size of -1 becomes when AnswerModuleQuery casts it to unsigned.
    EXPECT_EQ(ModuleAnswerWriteSize(~0ull), 260u);
}

} // namespace
