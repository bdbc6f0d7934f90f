// The hotkey checks on OK: which pair is a duplicate, what each answer does, which values are
// test-registered and in what order.
#include "settings/hotkey_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records what the checks do: ctx is the Fake itself, both answers are fixed in advance, and each
// callback appends a word to log, so one string comparison covers which calls were made and in
// what order.
struct Fake {
    HotkeyAnswer duplicate = HotkeyAnswerNo;
    HotkeyAnswer registration = HotkeyAnswerNo;
    std::set<uint32_t> taken; // (modifiers << 8 | vkey) held by another program
    std::string log;
    static HotkeyAnswer AskDup(void* c) {
        auto* f = static_cast<Fake*>(c);
        f->log += "dup ";
        return f->duplicate;
    }
    static bool Reg(void* c, int id, uint32_t mods, uint32_t vk) {
        auto* f = static_cast<Fake*>(c);
        // The id goes into the log, so a value that is not tested shows as a gap, as in "reg0 reg2
        // ".
        f->log += "reg" + std::to_string(id) + " ";
        // Rebuilds the low 16 bits of a hotkey value, since the shift binds tighter than the or:
        // modifiers 1 and key 0x70 give 0x0170, which lets the tests fill taken with constants
        // such as AltF1.
        return !f->taken.count(mods << 8 | vk);
    }
    uint32_t refused = 0; // the value the last registration question named
    static HotkeyAnswer AskReg(void* c, uint32_t value) {
        auto* f = static_cast<Fake*>(c);
        f->log += "fail ";
        f->refused = value;
        return f->registration;
    }
    // The table holds this object's address, so the Fake must outlive the checks that use it.
    HotkeyCheckOps Ops() { return {this, AskDup, Reg, AskReg}; }
};

// Modifiers start at bit 8 and the key is the low byte: 0x0170 is Alt with F1, and 0x0570 adds the
// Shift bit, 4.
constexpr uint32_t AltF1 = 0x0100 | 0x70, AltShiftF1 = 0x0500 | 0x70;

TEST(HotkeyCheck, PageDuplicatesAndRegistration) {
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        HotkeyAnswer dup, reg;
        std::set<uint32_t> taken;
        bool stay;
        int focus;
        const char* log;
    } cases[] = {
        {"Alt+F1 and Alt+Shift+F1 are no duplicates",
         {AltF1, 0, AltShiftF1},
         HotkeyAnswerYes,
         HotkeyAnswerYes,
         {},
         false,
         0,
         "reg0 reg2 "},
        {"two Alt+F1: yes focuses the later one",
         {AltF1, 0, 0x011E0000 | AltF1},
         HotkeyAnswerYes,
         HotkeyAnswerYes,
         {},
         true,
         2,
         "dup "},
        {"no to the duplicate still tests the registration",
         {AltF1, AltF1},
         HotkeyAnswerNo,
         HotkeyAnswerYes,
         {},
         false,
         0,
         "dup reg0 reg1 "},
        {"only the first pair is asked",
         {AltF1, AltF1, 0x241, 0x241},
         HotkeyAnswerNo,
         HotkeyAnswerYes,
         {},
         false,
         0,
         "dup reg0 reg1 reg2 reg3 "},
        {"a taken combination: yes stays on it",
         {0x241, AltF1},
         HotkeyAnswerNo,
         HotkeyAnswerYes,
         {AltF1},
         true,
         1,
         "reg0 reg1 fail "},
        {"no to a failure stops testing and closes",
         {AltF1, 0x241},
         HotkeyAnswerNo,
         HotkeyAnswerNo,
         {AltF1, 0x241},
         false,
         0,
         "reg0 fail "},
        {"modifiers without a key are not registered",
         {0x0300, 0, 0x241},
         HotkeyAnswerNo,
         HotkeyAnswerNo,
         {},
         false,
         0,
         "reg2 "},
    };
    for (const Case& c : cases) {
        Fake f;
        f.duplicate = c.dup;
        f.registration = c.reg;
        f.taken = c.taken;
        HotkeyCheckResult r =
            CheckHotkeyPage(c.keys.data(), static_cast<int>(c.keys.size()), f.Ops());
        EXPECT_EQ(r.stay, c.stay) << c.name;
        // When the page may close, focus is 0 and names no field, so it is compared only for rows
        // that stay.
        if (c.stay) {
            EXPECT_EQ(r.focus, c.focus) << c.name;
        }
        EXPECT_EQ(f.log, c.log) << c.name;
    }
}

// AltF1 equals entry 0 in its low 16 bits and so raises the duplicate question, while AltShiftF1
// equals no entry and goes straight to registration. The value 0x0300 has no key byte and passes
// with an empty log.
TEST(HotkeyCheck, OneAgainstTheOthers) {
    // The mouse-button hotkey (index 15) against all: low 16 bits count, its own entry not.
    std::vector<uint32_t> all(17, 0);
    all[0] = 0x00200000 | AltF1; // the settings hotkey with a scan code
    all[15] = AltF1;
    struct Case {
        uint32_t value;
        HotkeyAnswer dup, reg;
        std::set<uint32_t> taken;
        bool stay;
        const char* log;
    } cases[] = {
        {AltF1, HotkeyAnswerYes, HotkeyAnswerYes, {}, true, "dup "},
        {AltF1, HotkeyAnswerNo, HotkeyAnswerYes, {}, false, "dup reg15 "},
        {AltShiftF1, HotkeyAnswerYes, HotkeyAnswerYes, {AltShiftF1}, true, "reg15 fail "},
        {AltShiftF1, HotkeyAnswerYes, HotkeyAnswerNo, {AltShiftF1}, false, "reg15 fail "},
        {0x0300, HotkeyAnswerYes, HotkeyAnswerYes, {}, false, ""},
    };
    for (const Case& c : cases) {
        Fake f;
        f.duplicate = c.dup;
        f.registration = c.reg;
        f.taken = c.taken;
        // self and id are separate arguments: self 15 keeps entry 15 from matching its own value,
        // and id 15 is what appears as "reg15" in the log.
        EXPECT_EQ(CheckOneHotkeyStays(c.value, all.data(), 17, 15, 15, f.Ops()), c.stay) << c.log;
        EXPECT_EQ(f.log, c.log);
    }
    // The scan code (bits 16-23) is not compared: the settings hotkey is the duplicate here.
    Fake f;
    f.duplicate = HotkeyAnswerYes;
    // Entry 16 is the one skipped now. The search stops at entry 0, where 0x00200170 and
    // 0x00110170 share the low bits 0x0170.
    EXPECT_TRUE(CheckOneHotkeyStays(0x00110000 | AltF1, all.data(), 17, 16, 16, f.Ops()));
    // The registration question names the key it is about, scan code and all.
    Fake g;
    g.taken = {AltShiftF1};
    // The answers in g keep their default no, so the refused registration is asked about and the
    // result is still false.
    EXPECT_FALSE(CheckOneHotkeyStays(0x003B0000 | AltShiftF1, all.data(), 17, 16, 16, g.Ops()));
    EXPECT_EQ(g.refused, 0x003B0000 | AltShiftF1);
    const uint32_t page[3] = {0, AltShiftF1 | 0x003B0000, AltF1};
    Fake h;
    h.taken = {AltShiftF1};
    // The empty first entry is passed over, the second is refused, and the default no ends the
    // testing there, so refused keeps the second value.
    CheckHotkeyPage(page, 3, h.Ops());
    EXPECT_EQ(h.refused, 0x003B0000 | AltShiftF1);
}

} // namespace
