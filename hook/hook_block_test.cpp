/*
 * Checks the naming and header rules on plain values, without creating a mapping. One test
 * compares whole names; the other takes a matching header and then cases that must each be
 * refused.
 */
#include "hook/hook_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A failure is marked in front of the text, so a result of exactly that mark also proves the name
// was left empty.
std::u16string Name(uint64_t pub) {
    WChar out[kHookBlockNameSize];
    const bool ok = HookBlockName(pub, out);
    std::u16string s;
    for (const WChar* p = out; *p; ++p)
        s += static_cast<char16_t>(*p);
    return ok ? s : u"(none) " + s;
}

TEST(HookBlockName, NamesThePublisherAndTheSerialInFullWidthHex) {
    EXPECT_EQ(Name(HookBlockPublication(0x1234, 0xBEEF0001)),
              u"Local\\KeloHookBlock.00001234.BEEF0001");
    EXPECT_EQ(Name(HookBlockPublication(0xFFFFFFFF, 0xFFFFFFFF)),
              u"Local\\KeloHookBlock.FFFFFFFF.FFFFFFFF");
    // The constant counts the terminator: 20 + 8 + 1 + 8 = 37 characters without it.
    EXPECT_EQ(Name(HookBlockPublication(0xFFFFFFFF, 0)).size(), size_t(kHookBlockNameSize - 1));
    EXPECT_EQ(Name(0), u"(none) ") << "no publisher, no name";
    EXPECT_EQ(Name(0x00000000FFFFFFFFull), u"(none) ") << "a serial alone names nothing";
}

TEST(HookBlockHeader, MatchesOnlyItsOwnPublicationAndLayout) {
    const uint64_t pub = HookBlockPublication(0x42, 7);
    const HookBlockHeader good = {kHookBlockMagic, 200, 0x42, 7};
    EXPECT_TRUE(HookBlockHeaderMatches(good, pub, 200));
    struct Case {
        const char* what;
        HookBlockHeader h;
        uint64_t pub;
        uint32_t size;
    } cases[] = {
        {"magic", {kHookBlockMagic ^ 1, 200, 0x42, 7}, pub, 200},
        {"layout size", {kHookBlockMagic, 199, 0x42, 7}, pub, 200},
        {"publisher", {kHookBlockMagic, 200, 0x43, 7}, pub, 200},
        {"serial", {kHookBlockMagic, 200, 0x42, 8}, pub, 200},
        {"no publication", {kHookBlockMagic, 200, 0, 0}, 0, 200},
        {"zeroed block", {0, 0, 0, 0}, pub, 200},
    };
    // In the "no publication" case the header's zeros equal the publication's, so only the check
    // for a nonzero process id refuses it.
    for (const Case& c : cases)
        EXPECT_FALSE(HookBlockHeaderMatches(c.h, c.pub, c.size)) << c.what;
}

} // namespace
