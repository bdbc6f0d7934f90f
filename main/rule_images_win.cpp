// The per-window rule images the main program publishes.
#include "main/rule_images_win.h"

#include "common/config.h"
#include "common/ini_file.h"
#include "common/rules.h"
#include "common/system_dll.h"

// The stems are the ones the hooks open the images by.
const RuleKind kWheelRules = {L"MapFlag.ini",  L"InitFlag.ini", KELO_RULE_STEM_WHEEL,
                              MapWheelCounter, MapWheelImage,   MapWheelRulesOn};
const RuleKind kWindowRules = {L"MapWnd.ini", L"InitWnd.ini", KELO_RULE_STEM_WINDOW,
                               MapWndCounter, MapWndImage,    MapWndRulesOn};

// The key and the counter read here serve both build attempts, so a template image is named the
// same way as one from the user's file.
void MakeRuleImage(const RuleKind& kind, bool withTemplate, RuleImage* image, uint32_t* mapFlags) {
    int rules = 0;
    const unsigned counter = FlagField(*mapFlags, kind.counterMask);
    const uint32_t key = image->key = RandomWord();
    HANDLE mapping = BuildRuleImage(kind.file, kind.stem, key, counter, &rules);
    // An existing file that yields no image must not bring the template back, so the file has to
    // be absent as well as the rule count zero.
    if (!mapping && rules == 0 && withTemplate && !RuleFileExists(kind.file)) {
        mapping = BuildRuleImage(kind.initFile, kind.stem, key, counter, &rules);
        // The image is already built from the template, so a failed copy changes nothing here;
        // TRUE keeps CopyFileW from overwriting a file that has appeared meanwhile.
        if (mapping) {
            wchar_t from[MAX_PATH];
            wchar_t to[MAX_PATH];
            if (IniMakePath(from, MAX_PATH, kind.initFile) && IniMakePath(to, MAX_PATH, kind.file))
                CopyFileW(from, to, TRUE);
        }
    }
    image->mapping = mapping;
    if (mapping)
        *mapFlags |= kind.imageBit | kind.onBit;
    else
        *mapFlags &= ~(kind.imageBit | kind.onBit);
}

HANDLE RenewRuleImage(const RuleKind& kind, RuleImage* image, uint32_t* mapFlags) {
    // Saved first, because MakeRuleImage overwrites image->mapping without closing it.
    const HANDLE old = image->mapping;
    // The counter wraps within eight bits: 255 is followed by 0.
    unsigned next = (FlagField(*mapFlags, kind.counterMask) + 1) & 0xFF;
    *mapFlags = WithFlagField(*mapFlags, kind.counterMask, next);
    // When no image can be built, both bits are cleared; success sets onBit even if the kind was
    // toggled off before.
    MakeRuleImage(kind, false, image, mapFlags);
    return old;
}

void ToggleRuleImage(const RuleKind& kind, uint32_t* mapFlags) {
    if (*mapFlags & kind.onBit)
        *mapFlags &= ~kind.onBit;
    else if (*mapFlags & kind.imageBit)
        *mapFlags |= kind.onBit;
}
