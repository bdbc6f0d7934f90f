#pragma once
// The images of the per-window rule files that the main program publishes for the hooks: one
// named mapping per kind, named after a fresh key and the kind's counter in the MapFlags word,
// which also says which images exist and which kinds are on.
#include <windows.h>

#include <cstdint>

// One kind of per-window rules: its file, template, mapping stem and the bits of MapFlags that
// belong to it.
struct RuleKind {
    const wchar_t* file;
    const wchar_t* initFile;
    const wchar_t* stem;
    uint32_t counterMask;
    uint32_t imageBit;
    uint32_t onBit;
};
extern const RuleKind kWheelRules;
extern const RuleKind kWindowRules;

// A kind's current image and the key in its name.
struct RuleImage {
    HANDLE mapping;
    uint32_t key;
};

// Builds the image of one kind under its current counter and sets its bits in *mapFlags; at
// start-up a missing rule file falls back to the shipped template, which then becomes the
// user's list. A file without rules is the user's empty list.
void MakeRuleImage(const RuleKind& kind, bool withTemplate, RuleImage* image, uint32_t* mapFlags);
// A new image under the next counter, so that hooks that still read the old one keep a
// consistent copy until they switch. Returns the old mapping, for the caller to close once the
// hooks were told of the new one.
HANDLE RenewRuleImage(const RuleKind& kind, RuleImage* image, uint32_t* mapFlags);
// The kind's rules on or off; on only while it has an image.
void ToggleRuleImage(const RuleKind& kind, uint32_t* mapFlags);
