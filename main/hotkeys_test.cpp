/*
 * Checks the hotkey table and the portable decisions against tables of cases, each row giving an
 * input and the result expected of it. Class lists come from BuildClassList, the rest from
 * literals. The expansion tests hand in a PathSource, which answers with a fixed path and counts
 * how often it was asked, so they can check both the text and the number of questions.
 */
#include "main/hotkeys.h"

#include <gtest/gtest.h>

#include "common/heap.h"

#include <string>

namespace {

// Comparing strings compares the text, where EXPECT_EQ on two pointers would compare addresses.
// The copy stops at the first terminator.
std::u16string U(const WChar* s) {
    return std::u16string(s, s + std::char_traits<WChar>::length(s));
}
// For failure messages; the texts are ASCII.
std::string A(const WChar* s) {
    // A null setting is one of the cases in the class list test, so it needs a printable form.
    std::u16string u = s ? U(s) : u"(null)";
    return std::string(u.begin(), u.end());
}

TEST(HotkeyTable, OneRowPerIdWithItsKey) {
    // Walks the ids and not the rows, so two rows that traded places fail here although the
    // table's size is right.
    for (int id = 0; id < HotkeyCount; ++id) {
        EXPECT_EQ(kHotkeys[id].id, id);
        EXPECT_EQ(kHotkeys[id].key, CfgHotkeyKey(id)) << CfgKeyInfo(kHotkeys[id].key).name;
    }
    EXPECT_EQ(kHotkeys[HkExec2].arg, 1u);
    EXPECT_EQ(kHotkeys[HkMouseBtn].arg, 40007u);
    EXPECT_EQ(kHotkeys[HkDbgHook].arg, 40006u);
}

TEST(HotkeyValue, ModifiersAndKey) {
    struct Case {
        uint32_t value;
        bool set;
        unsigned mods;
        unsigned vk;
    };
    // The low byte is the key and the four bits above it are the modifiers: 0x354 gives key 0x54
    // and modifiers 3. In 0x12641 the bits 0x12000 belong to neither and drop out.
    const Case cases[] = {
        {0x00000000, false, 0, 0},   {0x00000300, false, 3, 0}, // modifiers alone
        {0x00000354, true, 3, 0x54}, {0x00000C70, true, 0xC, 0x70},
        {0x00012641, true, 6, 0x41}, // the capture control's own bits are ignored
        {0x000000FF, true, 0, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotkeyIsSet(c.value), c.set) << std::hex << c.value;
        EXPECT_EQ(HotkeyModifiers(c.value), c.mods) << std::hex << c.value;
        EXPECT_EQ(HotkeyVirtualKey(c.value), c.vk) << std::hex << c.value;
    }
}

TEST(Priority, LadderWithAndWithoutTheMiddleClassesAndRealtime) {
    const uint32_t M = PrioHasMiddleClasses;
    const uint32_t R = PrioAllowRealtime;
    struct Case {
        uint32_t current;
        uint32_t options;
        uint32_t up;
        uint32_t down;
    };
    // Idle going down and high going up without R return the class they were given, while 0 is
    // left to values off the ladder such as 0x1234. R matters only from high upwards: normal steps
    // to above normal with it or without it. Realtime without R goes to high even on a step up.
    const Case cases[] = {
        {PrioIdle, M, PrioBelowNormal, PrioIdle},
        {PrioIdle, 0, PrioNormal, PrioIdle},
        {PrioBelowNormal, M, PrioNormal, PrioIdle},
        {PrioNormal, M, PrioAboveNormal, PrioBelowNormal},
        {PrioNormal, 0, PrioHigh, PrioIdle},
        {PrioNormal, M | R, PrioAboveNormal, PrioBelowNormal},
        {PrioAboveNormal, M, PrioHigh, PrioNormal},
        {PrioHigh, M, PrioHigh, PrioAboveNormal},
        {PrioHigh, 0, PrioHigh, PrioNormal},
        {PrioHigh, M | R, PrioRealtime, PrioAboveNormal},
        {PrioRealtime, M, PrioHigh, PrioHigh},
        {PrioRealtime, M | R, PrioRealtime, PrioHigh},
        {0x1234, M | R, 0, 0},
        {0, M, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextPriorityClass(c.current, +1, c.options), c.up)
            << std::hex << c.current << " options " << c.options;
        EXPECT_EQ(NextPriorityClass(c.current, -1, c.options), c.down)
            << std::hex << c.current << " options " << c.options;
    }
}

TEST(Priority, LevelsAndOptions) {
    EXPECT_EQ(PriorityLevel(PrioIdle), -2);
    EXPECT_EQ(PriorityLevel(PrioBelowNormal), -1);
    EXPECT_EQ(PriorityLevel(PrioNormal), 0);
    EXPECT_EQ(PriorityLevel(PrioAboveNormal), 1);
    EXPECT_EQ(PriorityLevel(PrioHigh), 2);
    EXPECT_EQ(PriorityLevel(PrioRealtime), 3);
    // The answer for an unknown class lies far outside -2 to 3, so it cannot pass for a level.
    EXPECT_EQ(PriorityLevel(0x1234), kNoPriorityLevel);

    // Version 4 is the last without the middle classes and 5 the first with them. One held pair is
    // enough for realtime, whichever modifier it is. The last line shows that the two options are
    // independent: version 4 with both Windows keys gives realtime alone.
    EXPECT_EQ(PriorityOptions(4, false, false, false, false), 0u);
    EXPECT_EQ(PriorityOptions(5, false, false, false, false), PrioHasMiddleClasses);
    EXPECT_EQ(PriorityOptions(10, true, false, false, false),
              PrioHasMiddleClasses | PrioAllowRealtime);
    EXPECT_EQ(PriorityOptions(10, false, true, false, false),
              PrioHasMiddleClasses | PrioAllowRealtime);
    EXPECT_EQ(PriorityOptions(10, false, false, true, false),
              PrioHasMiddleClasses | PrioAllowRealtime);
    EXPECT_EQ(PriorityOptions(4, false, false, false, true), PrioAllowRealtime);
}

// Lists as the settings load builds them from "CloseProgmanCls".
struct ClassList {
    explicit ClassList(const WChar* text) : list(BuildClassList(text, '|')) {}
    // The list belongs to this object, so it is freed even when a failed ASSERT leaves the test
    // early.
    ~ClassList() { HeapFreeBytes(list); }
    WChar** list;
};

TEST(CloseTarget, ListOfDesktopClasses) {
    struct Case {
        const WChar* setting; // null: no list
        const WChar* cls;
        bool desktop;
    };
    // After a leading separator the rest of the setting does not count: "|WorkerW" sends even
    // "Anything" to the desktop. Case is ignored, as "progman" shows. The last row has an empty
    // class name, which must not match "A" merely by ending first.
    const Case cases[] = {
        {nullptr, KW("Notepad"), false},
        {KW("|"), KW("Notepad"), true}, // a leading separator: the empty list, always
        {KW("|WorkerW"), KW("Anything"), true},
        {KW("WorkerW|Progman"), KW("progman"), true},
        {KW("WorkerW|Progman"), KW("Notepad"), false},
        {KW("Work"), KW("WorkerW"), true}, // compared up to the end of the shorter name
        {KW("WorkerW"), KW("Work"), true},
        {KW("A||B|"), KW("Notepad"), false}, // empty names match nothing
        {KW("A||B|"), KW("b"), true},
        {KW("A||B|"), KW(""), false},
    };
    for (const Case& c : cases) {
        ClassList list(c.setting);
        if (c.setting) {
            // A null list means never, so without this check a failed build would let the rows
            // that expect false pass for the wrong reason.
            ASSERT_NE(list.list, nullptr);
        }
        EXPECT_EQ(CloseTargetIsDesktop(c.cls, list.list), c.desktop)
            << A(c.setting) << " / " << A(c.cls);
    }
}

struct PathSource {
    const WChar* path; // null: cannot be had
    int asked = 0;
    // Static, because ExePathSource is a plain function pointer; the object itself travels through
    // the context argument.
    static int Get(void* context, WChar* buf, int cap) {
        PathSource& s = *static_cast<PathSource*>(context);
        ++s.asked;
        if (!s.path) return 0;
        int n = static_cast<int>(std::char_traits<WChar>::length(s.path));
        // The copy below includes the terminator, so a path of n units needs n + 1. One that does
        // not fit counts as not to be had.
        if (n >= cap) return 0;
        for (int i = 0; i <= n; ++i)
            buf[i] = s.path[i];
        return n;
    }
};

TEST(ExpandExeTokens, TokensAndStrayPercentSigns) {
    const WChar* kPath = KW("C:\\Apps\\Edit\\edit.exe");
    struct Case {
        const WChar* text;
        const WChar* expect;
    };
    // A percent sign that starts no token is copied alone and the scan goes on at the next unit.
    // So in "%%exe%" the first sign is kept and the second still opens the token. Two tokens in
    // one text each get their own quotes.
    const Case cases[] = {
        {KW("notepad.exe"), KW("notepad.exe")},
        {KW("\"%exe%\" -new"), KW("\"C:\\Apps\\Edit\\edit.exe\" -new")},
        {KW("explorer.exe %dir%"), KW("explorer.exe \"C:\\Apps\\Edit\"")},
        {KW("%dir%\\%exe%"), KW("\"C:\\Apps\\Edit\"\\\"C:\\Apps\\Edit\\edit.exe\"")},
        {KW("50% %exe"), KW("50% %exe")}, // no closing percent sign: copied
        {KW("a%%b"), KW("a%%b")},
        {KW("%%exe%"), KW("%\"C:\\Apps\\Edit\\edit.exe\"")},
        {KW("%EXE%"), KW("%EXE%")}, // tokens are lower case
        {KW("end%"), KW("end%")},
        {KW("%"), KW("%")},
        {KW("%dir"), KW("%dir")},
    };
    for (const Case& c : cases) {
        // A new source for each case keeps the count to a single expansion.
        PathSource source{kPath};
        WChar out[512];
        int n = ExpandExeTokensWith(c.text, PathSource::Get, &source, out, 512);
        EXPECT_EQ(U(out), U(c.expect));
        EXPECT_EQ(n, static_cast<int>(U(c.expect).size()));
        EXPECT_LE(source.asked, 1) << "the path is asked once per expansion";
    }
}

// A path with blanks stays one argument and an '&' in it cannot end a command of an
// interpreter: it goes in quotes unless the text has put the token between quotes itself.
TEST(ExpandExeTokens, PathsGoInQuotesUnlessTheTextQuotesThem) {
    const WChar* kPath = KW("C:\\My Apps\\R&D\\x y.exe");
    struct Case {
        const WChar* text;
        const WChar* expect;
    };
    // The number of quotes in the text before a token decides. In the fourth row two stand before
    // %exe%, so the path gets its own; three stand before %dir%, so it goes in bare. Quotes added
    // around an earlier path do not count.
    const Case cases[] = {
        {KW("cmd /c rem %exe%"), KW("cmd /c rem \"C:\\My Apps\\R&D\\x y.exe\"")},
        {KW("tool %dir% %exe%"), KW("tool \"C:\\My Apps\\R&D\" \"C:\\My Apps\\R&D\\x y.exe\"")},
        {KW("tool \"%dir%\\log.txt\" %exe%"),
         KW("tool \"C:\\My Apps\\R&D\\log.txt\" \"C:\\My Apps\\R&D\\x y.exe\"")},
        {KW("tool \"a\" %exe% \"b %dir%\""),
         KW("tool \"a\" \"C:\\My Apps\\R&D\\x y.exe\" \"b C:\\My Apps\\R&D\"")},
        // An open quote runs to the end, as the command line reads it.
        {KW("tool \"-x %exe%"), KW("tool \"-x C:\\My Apps\\R&D\\x y.exe")},
    };
    for (const Case& c : cases) {
        PathSource source{kPath};
        WChar out[512];
        int n = ExpandExeTokensWith(c.text, PathSource::Get, &source, out, 512);
        EXPECT_EQ(U(out), U(c.expect)) << A(c.text);
        EXPECT_EQ(n, static_cast<int>(U(c.expect).size()));
    }
}

// A quote in the path would end the quotes around it: nothing is started.
TEST(ExpandExeTokens, APathWithAQuoteIsRefused) {
    // Quotes already in the text do not help, and the whole path is checked before the folder is
    // taken from it, so all three texts get the same answer.
    for (const WChar* text : {KW("tool %exe%"), KW("tool \"%exe%\""), KW("tool %dir%")}) {
        PathSource source{KW("C:\\a\" & calc & \"\\b.exe")};
        WChar out[64];
        EXPECT_EQ(ExpandExeTokensWith(text, PathSource::Get, &source, out, 64), kExpandRefused)
            << A(text);
        // The units before the token had been copied by then; a refusal clears them as well.
        EXPECT_EQ(U(out), u"");
    }
}

TEST(ExpandExeTokens, PathThatCannotBeHadFailsOnlyWhenATokenNeedsIt) {
    PathSource none{nullptr};
    WChar out[64];
    EXPECT_EQ(ExpandExeTokensWith(KW("run %exe%"), PathSource::Get, &none, out, 64), 0);
    EXPECT_EQ(ExpandExeTokensWith(KW("run %dir%"), PathSource::Get, &none, out, 64), 0);
    // A missing source counts as a path that cannot be had.
    EXPECT_EQ(ExpandExeTokensWith(KW("run %exe%"), nullptr, nullptr, out, 64), 0);
    // No token starts at this percent sign, so the missing path does not matter and all 10 units
    // are copied.
    EXPECT_EQ(ExpandExeTokensWith(KW("plain 100%"), PathSource::Get, &none, out, 64), 10);
    EXPECT_EQ(U(out), u"plain 100%");
    // The two questions come from the first two calls; the third had no source and the fourth no
    // token.
    EXPECT_EQ(none.asked, 2);
}

TEST(ExpandExeTokens, AFolderlessPathHasAnEmptyDirectory) {
    PathSource bare{KW("edit.exe")};
    WChar out[64];
    // An empty folder gets no quotes: with them the result would have 4 units instead of 2.
    EXPECT_EQ(ExpandExeTokensWith(KW("[%dir%]"), PathSource::Get, &bare, out, 64), 2);
    EXPECT_EQ(U(out), u"[]");
    PathSource root{KW("C:\\edit.exe")};
    // The separator is dropped for a root folder too: two brackets, two quotes and "C:" make 6.
    EXPECT_EQ(ExpandExeTokensWith(KW("[%dir%]"), PathSource::Get, &root, out, 64), 6);
    EXPECT_EQ(U(out), u"[\"C:\"]");
}

// Whatever would not fit fails the whole expansion instead of running a cut path.
TEST(ExpandExeTokens, CapacityCutsFail) {
    PathSource source{KW("C:\\A\\b.exe")}; // 10 units, folder 4
    struct Case {
        const WChar* text;
        int cap;
        int result;
    };
    // "%exe%" needs 10 units, two quotes and a terminator, so 13 is the smallest cap that works.
    // At 12 the closing quote no longer fits, at 11 the path itself. Quotes from the text cost the
    // same as added ones. For the empty text, 0 is a true length and no failure.
    const Case cases[] = {
        {KW("%exe%"), 13, 12},
        {KW("%exe%"), 12, kExpandTooLong},
        {KW("%exe%"), 11, kExpandTooLong},
        {KW("x%exe%"), 13, kExpandTooLong},
        {KW("\"%exe%\""), 13, 12},
        {KW("%dir%"), 7, 6},
        {KW("%dir%"), 6, kExpandTooLong},
        {KW("%dir%"), 5, kExpandTooLong},
        {KW("abc"), 4, 3},
        {KW("abcd"), 4, kExpandTooLong},
        {KW(""), 1, 0},
    };
    for (const Case& c : cases) {
        // Larger than the highest cap in the table, so the unit at index cap can be inspected.
        WChar out[16];
        // The filler is not zero, so an untouched unit cannot pass for a terminator.
        for (WChar& u : out)
            u = 'z';
        int n = ExpandExeTokensWith(c.text, PathSource::Get, &source, out, c.cap);
        EXPECT_EQ(n, c.result) << A(c.text) << " cap " << c.cap;
        EXPECT_LT(static_cast<int>(U(out).size()), c.cap) << "always terminated within cap";
        EXPECT_EQ(out[c.cap], 'z') << "nothing written beyond cap";
    }
}

} // namespace
