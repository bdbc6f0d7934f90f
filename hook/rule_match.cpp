#include "hook/rule_match.h"

#include "common/codepage.h"
#include "common/rules.h"

namespace {

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A string of the image lies wholly inside the first `limit` bytes.
bool Inside(uint32_t off, uint32_t len, uint32_t limit) { return off <= limit && len <= limit - off; }

// Byte by byte, each lowered on its own, as the system compares class names.
bool SameNoCase(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i] && CpLowerA(a[i]) != CpLowerA(b[i]))
            return false;
    return true;
}

// A rule's text of `len` bytes against the window's: the same length, or with `prefix` at
// least as long, and equal over the rule's bytes.
bool TextMatches(const uint8_t* rule, uint32_t len, const char* have, uint32_t haveLen,
                 bool prefix) {
    if (prefix ? haveLen < len : haveLen != len)
        return false;
    return SameNoCase(reinterpret_cast<const char*>(rule), have, len);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

uint32_t MatchRuleImage(const void* image, size_t size, const RuleWindowFacts* w, uint32_t* value,
                        uint32_t* value2) {
    if (!image || !w || size < kRuleImageHeader)
        return 0;
    const auto* b = static_cast<const uint8_t*>(image);
    // The header's size may only narrow the mapping; records must fit before the string area.
    uint32_t limit = Get32(b);
    if (limit < kRuleImageHeader || limit > size)
        return 0;
    uint32_t count = Get32(b + 4);
    if (count > (limit - kRuleImageHeader) / kRuleImageRecord)
        return 0;

    const char* cls = w->cls;
    int clsLen = cls ? Clamp(w->clsLen, 0, 0x7FFFFFFF) : 0;
    const char* path = w->path;
    int pathLen = path ? Clamp(w->pathLen, 0, 0x7FFFFFFF) : 0;
    int namePos = Clamp(w->pathNamePos, 0, pathLen);
    const char* title = w->title;
    int titleLen = title ? Clamp(w->titleLen, 0, 0x7FFFFFFF) : 0;
    bool titleKnown = title != nullptr;
    char titleBuf[kRuleTitleCap];
    bool child = (w->style & kRuleWndChild) != 0;

    const uint8_t* rec = b + kRuleImageHeader;
    for (uint32_t i = 0; i < count; ++i, rec += kRuleImageRecord) {
        uint32_t flags = Get32(rec + kRecFlags);
        int32_t id = static_cast<int32_t>(Get32(rec + kRecId));
        if (id != -1 && child && id != w->id)
            continue;

        uint32_t fileLen = Get32(rec + kRecFileLen);
        if (fileLen && path) {
            uint32_t off = Get32(rec + kRecFileOff);
            if (!Inside(off, fileLen, limit))
                continue;
            const char* have = path;
            uint32_t haveLen = static_cast<uint32_t>(pathLen);
            if (Get32(rec + kRecFileNamePos) == 0) {
                have = path + namePos;
                haveLen = static_cast<uint32_t>(pathLen - namePos);
            }
            if (!TextMatches(b + off, fileLen, have, haveLen, false))
                continue;
        }

        uint32_t classLen = Get32(rec + kRecClassLen);
        if (classLen) {
            uint32_t off = Get32(rec + kRecClassOff);
            if (!Inside(off, classLen, limit))
                continue;
            if (!TextMatches(b + off, classLen, cls, static_cast<uint32_t>(clsLen),
                             (flags & kRuleClassPrefix) != 0))
                continue;
        }

        uint32_t ruleTitleLen = Get32(rec + kRecTitleLen);
        if (ruleTitleLen) {
            uint32_t off = Get32(rec + kRecTitleOff);
            if (!Inside(off, ruleTitleLen, limit))
                continue;
            if (!titleKnown) {
                titleKnown = true;
                titleLen = 0;
                if (w->readTitle) {
                    titleLen = Clamp(w->readTitle(w->ctx, titleBuf, kRuleTitleCap), 0, kRuleTitleCap - 1);
                    titleBuf[titleLen] = 0;
                    title = titleBuf;
                }
            }
            if (!TextMatches(b + off, ruleTitleLen, title, static_cast<uint32_t>(titleLen),
                             (flags & kRuleTitlePrefix) != 0))
                continue;
        }

        if (value)
            *value = Get32(rec + kRecValue);
        if (value2)
            *value2 = Get32(rec + kRecValue2);
        return flags;
    }
    return 0;
}
