// Rule file reader on arbitrary bytes: records stay inside the text and are terminated in
// place, the line count bounds the parse, the image holds what its header says, and what the
// writer makes of the records reads back the same.
// fuzz-max-len: 65535 (rule files of 64 KiB or more give no rules)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/rules.h"
#include "tests/fuzz_input.h"

namespace {

void Fail(int line) {
    fprintf(stderr, "rules_fuzz: check at line %d failed\n", line);
    abort();
}
#define FuzzCheck(ok) ((ok) ? (void)0 : Fail(__LINE__))

bool Inside(const char* p, int32_t len, const std::vector<char>& text) {
    return len >= 0 && p >= text.data() && p + len < text.data() + text.size();
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A class that ends in a lone lead byte cannot be written with its length and read back.
bool ClassWritable(const RuleRecord& r) {
    std::string c(r.cls, static_cast<size_t>(r.classLen));
    c += '\r';
    const char* p = c.c_str();
    while (p < c.c_str() + r.classLen)
        p = CpNextA(p);
    return p == c.c_str() + r.classLen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= kRuleFileLimit) return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const std::vector<char> original = text;
    const int lines = CountRuleLines(text.data());
    std::vector<RuleRecord> recs(static_cast<size_t>(lines) + 1); // room to see a count too low
    // Fewer slots than rules: the parse stops at its capacity (ASan sees a record written past
    // the exact-size array). Parsed on a copy, since the parse writes into its text.
    if (lines > 1) {
        std::vector<char> copy(text);
        std::vector<RuleRecord> few(static_cast<size_t>(lines / 2));
        FuzzCheck(ParseRuleText(copy.data(), few.data(), static_cast<int>(few.size())) <=
                  lines / 2);
    }
    std::vector<RuleSpan> spans(recs.size());
    const int n =
        ParseRuleTextSpans(text.data(), recs.data(), spans.data(), static_cast<int>(recs.size()));
    FuzzCheck(n >= 0 && n <= lines);

    // The gaps between rules hold only comment lines, which come back each with CR LF.
    int prev = 0;
    for (int i = 0; i <= n; ++i) {
        const int stop = i < n ? spans[i].start : static_cast<int>(size);
        FuzzCheck(stop >= prev && stop <= static_cast<int>(size));
        const int len = CollectRuleComments(original.data(), prev, stop, nullptr);
        std::string comments(static_cast<size_t>(len), '\0');
        FuzzCheck(CollectRuleComments(original.data(), prev, stop, comments.data()) == len);
        for (size_t at = 0; at < comments.size(); at = comments.find("\r\n", at) + 2)
            FuzzCheck(comments[at] == ';' || comments[at] == '!');
        if (i < n) {
            FuzzCheck(spans[i].end >= spans[i].start && spans[i].end <= static_cast<int>(size));
            prev = spans[i].end;
        }
    }

    std::string written;
    bool writable = true;
    for (int i = 0; i < n; ++i) {
        const RuleRecord& r = recs[i];
        FuzzCheck(Inside(r.title, r.titleLen, text) || (r.titleLen == 0 && !*r.title));
        FuzzCheck(Inside(r.file, r.fileLen, text) || (r.fileLen == 0 && !*r.file));
        FuzzCheck(Inside(r.cls, r.classLen, text) || (r.classLen == 0 && !*r.cls));
        FuzzCheck(strlen(r.title) == static_cast<size_t>(r.titleLen));
        FuzzCheck(strlen(r.file) == static_cast<size_t>(r.fileLen));
        FuzzCheck(strlen(r.cls) == static_cast<size_t>(r.classLen));
        writable = writable && ClassWritable(r);
        RuleLine line{r.flags, r.value, r.value2, r.id, r.title, r.file, r.cls, r.classLen};
        int len = FormatRuleLine(line, nullptr, 0);
        std::string s(static_cast<size_t>(len), '\0');
        FuzzCheck(FormatRuleLine(line, s.data(), len) == len);
        written += s;
    }

    int kept = 0;
    uint32_t imageSize = RuleImageSize(recs.data(), n, &kept);
    if (imageSize) {
        std::vector<uint8_t> image(imageSize);
        FuzzCheck(FillRuleImage(recs.data(), n, image.data(), imageSize) == imageSize);
        FuzzCheck(U32(image, 0) == imageSize && U32(image, 4) == static_cast<uint32_t>(kept));
        for (int i = 0; i < kept; ++i) {
            size_t rec = kRuleImageHeader + kRuleImageRecord * static_cast<size_t>(i);
            for (uint32_t field : {kRecTitleOff, kRecFileOff, kRecClassOff}) {
                uint32_t off = U32(image, rec + field), len = U32(image, rec + field + 4);
                FuzzCheck(off >= kRuleImageHeader + kRuleImageRecord * static_cast<uint32_t>(kept));
                FuzzCheck(off + len < imageSize && image[off + len] == 0);
            }
        }
    }

    if (writable) {
        std::vector<char> again(written.begin(), written.end());
        again.push_back(0);
        std::vector<RuleRecord> back(again.size());
        int m = ParseRuleText(again.data(), back.data(), static_cast<int>(back.size()));
        FuzzCheck(m == n);
        for (int i = 0; i < n; ++i) {
            const RuleRecord &a = recs[i], &b = back[i];
            FuzzCheck(a.flags == b.flags && a.value == b.value && a.value2 == b.value2 &&
                      a.id == b.id);
            FuzzCheck(a.titleLen == b.titleLen &&
                      !memcmp(a.title, b.title, static_cast<size_t>(a.titleLen)));
            FuzzCheck(a.fileLen == b.fileLen &&
                      !memcmp(a.file, b.file, static_cast<size_t>(a.fileLen)));
            FuzzCheck(a.classLen == b.classLen &&
                      !memcmp(a.cls, b.cls, static_cast<size_t>(a.classLen)));
        }
    }
    return 0;
}
