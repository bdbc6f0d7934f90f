#pragma once
// First-match lookup of a window in a rule image (the bytes of a mapped "Kelo64MapFlag…" or
// "Kelo64MapWnd…" view). Call MatchRuleImage(view, view size, &facts, &value, &value2) with the
// facts the Win32 side gathered; the size is the mapped size (VirtualQuery), never the header's.
// Portable, no allocation: it runs in other processes on every wheel turn. The image comes from
// shared memory, so every count, offset and length in it is checked against the size.
#include <cstddef>
#include <cstdint>

// WS_CHILD: only child windows are tested against a rule's control identifier.
constexpr uint32_t kRuleWndChild = 0x40000000;
// Buffer sizes the facts are read with (GetClassNameA, GetWindowTextA).
constexpr int kRuleClassCap = 64;
constexpr int kRuleTitleCap = 64;

struct RuleWindowFacts {
    uint32_t style;  // GWL_STYLE
    int32_t id;      // GetDlgCtrlID
    const char* cls; // class name and its length (64-byte read)
    int clsLen;
    const char* title; // title and its length (64-byte read); null: read on first need
    int titleLen;
    // Reads the title into buf (cap bytes) and returns its length; called at most once, only
    // when a rule tests the title and `title` is null. May be null (no title then).
    int (*readTitle)(void* ctx, char* buf, int cap);
    void* ctx;
    const char* path; // program path, or null: the file test passes
    int pathLen;
    int pathNamePos; // index of the file-name part in path (GetFileNamePosA)
};

// A digest of one view for many lookups in it (the snap start looks up every window it walks):
// a byte per record from the lowered bytes of its whole-class test, 0 where the record has none
// or lies past the cap. A lookup then compares a record's class bytes only where its byte and
// the window's agree; the answer stays that of the full scan.
constexpr uint32_t kRuleIndexCap = 2048;
struct RuleIndex {
    uint32_t count; // records digested; the rest are compared in full
    uint8_t classKey[kRuleIndexCap];
};
void IndexRuleImage(const void* image, size_t size, RuleIndex* index);

// Flags of the first record whose identifier, file, class and title tests all pass, with its
// value and second value through the non-null pointers; 0 when none matches or the image is
// not sound. The caller applies the value only when bit 0 (in use) of the flags is set.
// `index`, when not null, is IndexRuleImage's digest of the same view.
uint32_t MatchRuleImage(const void* image, size_t size, const RuleWindowFacts* w, uint32_t* value,
                        uint32_t* value2, const RuleIndex* index = nullptr);
