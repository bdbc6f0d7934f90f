// The rule lookup over arbitrary image bytes, as another process could leave them in the
// shared mapping. Input: five bytes of window facts (options, class, title and path lengths,
// file-name index), the fact strings, then the image. The image is copied into a block of
// exactly its size, so any read past the mapping is caught.
// fuzz-max-len: 1048576 (another process may leave a mapping of any size; a megabyte holds
// the image of the largest rule file)
#include <cstdint>
#include <cstring>
#include <vector>

#include "hook/rule_match.h"

namespace {

struct TitleSource {
    const char* text;
    int len;
    int calls;
};

int ReadTitle(void* ctx, char* buf, int cap) {
    auto* t = static_cast<TitleSource*>(ctx);
    ++t->calls;
    int n = t->len < cap ? t->len : cap;
    if (n > 0) // an empty title has no bytes (and a null pointer) behind it
        memcpy(buf, t->text, static_cast<size_t>(n));
    return t->len; // may claim more than it wrote
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t opt = data[0];
    size_t clsLen = data[1] % 80, titleLen = data[2] % 80, pathLen = data[3];
    const size_t need = 5 + clsLen + titleLen + pathLen;
    if (size < need) return 0;
    std::vector<char> cls(data + 5, data + 5 + clsLen);
    std::vector<char> title(data + 5 + clsLen, data + 5 + clsLen + titleLen);
    std::vector<char> path(data + 5 + clsLen + titleLen, data + need);
    std::vector<uint8_t> image(data + need, data + size);

    RuleWindowFacts f{};
    f.style = (opt & 1) ? kRuleWndChild : 0;
    f.id = (opt & 2) ? -1 : static_cast<int32_t>(opt >> 4);
    f.cls = cls.data();
    f.clsLen = static_cast<int>(clsLen);
    TitleSource source{title.data(), static_cast<int>(titleLen), 0};
    if (opt & 4) {
        f.readTitle = ReadTitle;
        f.ctx = &source;
    } else {
        f.title = title.data();
        f.titleLen = static_cast<int>(titleLen);
    }
    if (opt & 8) {
        f.path = path.data();
        f.pathLen = static_cast<int>(pathLen);
        f.pathNamePos = static_cast<int>(data[4]) - 8; // out of range on purpose at times
    }
    const uint8_t* view = image.empty() ? nullptr : image.data();
    uint32_t value = 0, value2 = 0;
    const uint32_t flags = MatchRuleImage(view, image.size(), &f, &value, &value2);
    if (source.calls > 1) __builtin_trap();
    // The view's digest may only spare comparisons: the same answer as the full scan.
    RuleIndex index;
    IndexRuleImage(view, image.size(), &index);
    source.calls = 0;
    uint32_t indexedValue = 0, indexedValue2 = 0;
    if (MatchRuleImage(view, image.size(), &f, &indexedValue, &indexedValue2, &index) != flags ||
        indexedValue != value || indexedValue2 != value2 || source.calls > 1)
        __builtin_trap();
    return 0;
}
