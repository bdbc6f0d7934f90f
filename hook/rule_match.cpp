#include "hook/rule_match.h"

#include "common/codepage.h"
#include "common/rules.h"

namespace {

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A string of the image lies wholly inside the first `limit` bytes.
bool Inside(uint32_t off, uint32_t len, uint32_t limit) {
    return off <= limit && len <= limit - off;
}

// A text of the window, lowered once per lookup (not once per record) when it fits.
struct Text {
    const char* raw;
    uint32_t len;
    const char* low; // raw lowered byte by byte, or null when it did not fit
};

Text Fold(const char* raw, uint32_t len, char* buf, uint32_t cap, const char* lower) {
    Text t = {raw, len, nullptr};
    if (raw && len <= cap) {
        for (uint32_t i = 0; i < len; ++i)
            buf[i] = lower[static_cast<unsigned char>(raw[i])];
        t.low = buf;
    }
    return t;
}

// A rule's text of `len` bytes against the window's from byte `from` on: the same length, or
// with `prefix` at least as long, and equal over the rule's bytes with each byte lowered on its
// own, as the system compares class names.
bool TextMatches(const uint8_t* rule, uint32_t len, const Text& have, uint32_t from, bool prefix,
                 const char* lower) {
    const uint32_t haveLen = have.len - from;
    if (prefix ? haveLen < len : haveLen != len) return false;
    if (have.low) {
        const char* h = have.low + from;
        for (uint32_t i = 0; i < len; ++i)
            if (lower[rule[i]] != h[i]) return false;
        return true;
    }
    const char* h = have.raw + from;
    for (uint32_t i = 0; i < len; ++i) {
        const auto r = static_cast<char>(rule[i]);
        if (r != h[i] && lower[rule[i]] != lower[static_cast<unsigned char>(h[i])]) return false;
    }
    return true;
}

// Room for the lowered texts: the class and title as read, a program path of any real length.
constexpr uint32_t kPathFoldCap = 520;

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// 1 to 255 from lowered bytes: equal texts give equal keys, whatever their case.
uint8_t ClassKey(const uint8_t* text, uint32_t len, const char* lower) {
    uint32_t h = len;
    for (uint32_t i = 0; i < len; ++i)
        h = h * 31 + static_cast<uint8_t>(lower[text[i]]);
    return static_cast<uint8_t>(h % 255 + 1);
}

// The image's record area: records must fit before the header's size, which may only narrow
// the mapping. False when the image is not sound.
bool Records(const void* image, size_t size, uint32_t* limit, uint32_t* count) {
    if (!image || size < kRuleImageHeader) return false;
    const auto* b = static_cast<const uint8_t*>(image);
    *limit = Get32(b);
    if (*limit < kRuleImageHeader || *limit > size) return false;
    *count = Get32(b + 4);
    return *count <= (*limit - kRuleImageHeader) / kRuleImageRecord;
}

} // namespace

void IndexRuleImage(const void* image, size_t size, RuleIndex* index) {
    index->count = 0;
    uint32_t limit = 0, count = 0;
    if (!Records(image, size, &limit, &count)) return;
    const auto* b = static_cast<const uint8_t*>(image);
    const char* lower = CpLowerTableA();
    index->count = count < kRuleIndexCap ? count : kRuleIndexCap;
    const uint8_t* rec = b + kRuleImageHeader;
    for (uint32_t i = 0; i < index->count; ++i, rec += kRuleImageRecord) {
        const uint32_t len = Get32(rec + kRecClassLen);
        const uint32_t off = Get32(rec + kRecClassOff);
        const bool whole =
            len && !(Get32(rec + kRecFlags) & kRuleClassPrefix) && Inside(off, len, limit);
        index->classKey[i] = whole ? ClassKey(b + off, len, lower) : 0;
    }
}

uint32_t MatchRuleImage(const void* image, size_t size, const RuleWindowFacts* w, uint32_t* value,
                        uint32_t* value2, const RuleIndex* index) {
    uint32_t limit = 0, count = 0;
    if (!w || !Records(image, size, &limit, &count)) return 0;
    const auto* b = static_cast<const uint8_t*>(image);

    const char* lower = CpLowerTableA();
    const int clsLen = w->cls ? Clamp(w->clsLen, 0, 0x7FFFFFFF) : 0;
    char clsLow[kRuleClassCap];
    const Text cls = Fold(w->cls, static_cast<uint32_t>(clsLen), clsLow, kRuleClassCap, lower);
    const char* path = w->path;
    const int pathLen = path ? Clamp(w->pathLen, 0, 0x7FFFFFFF) : 0;
    const int namePos = Clamp(w->pathNamePos, 0, pathLen);
    char pathLow[kPathFoldCap];
    Text pathText = {};
    bool pathFolded = false;
    char titleLow[kRuleTitleCap];
    Text title = {};
    bool titleKnown = w->title != nullptr;
    if (titleKnown)
        title = Fold(w->title, static_cast<uint32_t>(Clamp(w->titleLen, 0, 0x7FFFFFFF)), titleLow,
                     kRuleTitleCap, lower);
    char titleBuf[kRuleTitleCap];
    bool child = (w->style & kRuleWndChild) != 0;
    // Records whose whole-class key differs from the window's cannot match.
    const uint32_t keyed = index ? (index->count < count ? index->count : count) : 0;
    const uint8_t clsKey =
        keyed ? ClassKey(reinterpret_cast<const uint8_t*>(cls.raw), cls.len, lower) : 0;

    const uint8_t* rec = b + kRuleImageHeader;
    for (uint32_t i = 0; i < count; ++i, rec += kRuleImageRecord) {
        if (i < keyed && index->classKey[i] && index->classKey[i] != clsKey) continue;
        uint32_t flags = Get32(rec + kRecFlags);
        int32_t id = static_cast<int32_t>(Get32(rec + kRecId));
        if (id != -1 && child && id != w->id) continue;

        uint32_t fileLen = Get32(rec + kRecFileLen);
        if (fileLen && path) {
            uint32_t off = Get32(rec + kRecFileOff);
            if (!Inside(off, fileLen, limit)) continue;
            if (!pathFolded) {
                pathText = Fold(path, static_cast<uint32_t>(pathLen), pathLow, kPathFoldCap, lower);
                pathFolded = true;
            }
            const uint32_t from =
                Get32(rec + kRecFileNamePos) == 0 ? static_cast<uint32_t>(namePos) : 0;
            if (!TextMatches(b + off, fileLen, pathText, from, false, lower)) continue;
        }

        uint32_t classLen = Get32(rec + kRecClassLen);
        if (classLen) {
            uint32_t off = Get32(rec + kRecClassOff);
            if (!Inside(off, classLen, limit)) continue;
            if (!TextMatches(b + off, classLen, cls, 0, (flags & kRuleClassPrefix) != 0, lower))
                continue;
        }

        uint32_t ruleTitleLen = Get32(rec + kRecTitleLen);
        if (ruleTitleLen) {
            uint32_t off = Get32(rec + kRecTitleOff);
            if (!Inside(off, ruleTitleLen, limit)) continue;
            if (!titleKnown) {
                titleKnown = true;
                if (w->readTitle) {
                    const int n =
                        Clamp(w->readTitle(w->ctx, titleBuf, kRuleTitleCap), 0, kRuleTitleCap - 1);
                    titleBuf[n] = 0;
                    title =
                        Fold(titleBuf, static_cast<uint32_t>(n), titleLow, kRuleTitleCap, lower);
                }
            }
            if (!TextMatches(b + off, ruleTitleLen, title, 0, (flags & kRuleTitlePrefix) != 0,
                             lower))
                continue;
        }

        if (value) *value = Get32(rec + kRecValue);
        if (value2) *value2 = Get32(rec + kRecValue2);
        return flags;
    }
    return 0;
}
