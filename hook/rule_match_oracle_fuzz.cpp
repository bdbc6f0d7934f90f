// The rule lookup against a plain, slow reading of the rules. Input: up to a dozen rules (flags,
// values, id, title, program file and class from a small alphabet with both letter cases,
// separators, wildcards and double-byte characters), made into an image as the main program
// makes it, and a window whose facts are often a rule's texts in another letter case, cut or
// lengthened. The first rule whose every criterion holds, compared byte by byte with each byte
// lowered, must be the one the lookup gives, with its values; the title is read at most once and
// only when a rule got as far as testing it.
// fuzz-max-len: 8192 (a dozen rules and a window)
#include <cstdint>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/rules.h"
#include "common/strutil.h"
#include "hook/rule_match.h"
#include "tests/fuzz_input.h"

namespace {

std::string Text(FuzzInput& in, size_t max) {
    static const char kAlphabet[] = "aAbBcC.\\/:*?|<> eExX\x82\x60\x82\x81\x83\x41\x83\x61\x00z";
    std::string s;
    for (size_t n = in.U8() % (max + 1); n > 0 && in.n; --n)
        s.push_back(kAlphabet[in.U8() % (sizeof kAlphabet - 1)]);
    return s;
}

// Another spelling of a text the window may have: letter cases flipped, cut or lengthened.
std::string Variant(FuzzInput& in, const std::string& s) {
    std::string v = s;
    const uint8_t how = in.U8();
    for (char& c : v)
        if ((how & 1) && in.Bit()) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        }
    if ((how & 2) && !v.empty()) v.resize(in.U8() % v.size());
    if (how & 4) v += Text(in, 4);
    return v;
}

struct Rule {
    uint32_t flags, value, value2;
    int32_t id;
    std::string title, file, cls;
};

struct Window {
    uint32_t style;
    int32_t id;
    std::string cls, title, path;
    bool hasPath, titleGiven;
    int namePos;
};

bool SameLowered(const char* rule, size_t len, const std::string& have, size_t from, bool prefix) {
    if (have.size() < from) return false;
    const size_t haveLen = have.size() - from;
    if (prefix ? haveLen < len : haveLen != len) return false;
    for (size_t i = 0; i < len; ++i)
        if (CpLowerA(rule[i]) != CpLowerA(have[from + i])) return false;
    return true;
}

// The stored program file: cut at the first wildcard or redirection, or at a zero byte.
std::string StoredFile(const std::string& file) {
    std::string out;
    const char* p = file.c_str();
    while (*p && !(*p == '*' || *p == '?' || *p == '<' || *p == '>' || *p == '|')) {
        const char* next = CpNextA(p);
        out.append(p, static_cast<size_t>(next - p));
        p = next;
    }
    return out.size() < file.size() ? out : file;
}

struct Verdict {
    int index; // -1: none
    bool readsTitle;
};

Verdict Reference(const std::vector<Rule>& rules, const Window& w, const std::string& title) {
    bool titleRead = false;
    const bool child = (w.style & kRuleWndChild) != 0;
    for (size_t i = 0; i < rules.size(); ++i) {
        const Rule& r = rules[i];
        if (!(r.flags & (kRuleInUse | kRuleInImage))) continue;
        if ((r.flags & kRuleMatchId) && r.id != -1 && child && r.id != w.id) continue;
        const std::string file = (r.flags & kRuleMatchFile) ? StoredFile(r.file) : std::string();
        if (!file.empty() && w.hasPath) {
            // A file with a folder is the whole path; a bare name is the path's file name.
            const bool bare = GetFileNamePosA(file.c_str()) == 0;
            const int len = static_cast<int>(w.path.size());
            const size_t from = bare ? static_cast<size_t>(w.namePos < 0     ? 0
                                                           : w.namePos > len ? len
                                                                             : w.namePos)
                                     : 0;
            if (!SameLowered(file.data(), file.size(), w.path, from, false)) continue;
        }
        if ((r.flags & kRuleMatchClass) && !r.cls.empty() &&
            !SameLowered(r.cls.data(), r.cls.size(), w.cls, 0, (r.flags & kRuleClassPrefix) != 0))
            continue;
        if ((r.flags & kRuleMatchTitle) && !r.title.empty()) {
            titleRead = titleRead || !w.titleGiven;
            if (!SameLowered(r.title.data(), r.title.size(), title, 0,
                             (r.flags & kRuleTitlePrefix) != 0))
                continue;
        }
        return {static_cast<int>(i), titleRead};
    }
    return {-1, titleRead};
}

struct TitleSource {
    const std::string* text;
    int calls;
};

int ReadTitle(void* ctx, char* buf, int cap) {
    auto* t = static_cast<TitleSource*>(ctx);
    ++t->calls;
    const int n = static_cast<int>(t->text->size()) < cap ? static_cast<int>(t->text->size()) : cap;
    for (int i = 0; i < n; ++i)
        buf[i] = (*t->text)[static_cast<size_t>(i)];
    return static_cast<int>(t->text->size()); // may claim more than fits
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    std::vector<Rule> rules(1 + in.U8() % 12);
    for (Rule& r : rules) {
        const uint32_t bits = in.U16();
        // In use and the match bits mostly, now and then any flags at all.
        r.flags = (bits & 0x8000) ? in.U32()
                                  : ((bits & 0x3) | ((bits << 2) & 0xF0) | ((bits << 4) & 0xC00));
        r.value = in.U32();
        r.value2 = in.U32();
        r.id = in.Bit() ? -1 : in.U8() % 4;
        r.title = Text(in, 20);
        r.file = Text(in, 20);
        r.cls = Text(in, 20);
    }

    Window w{};
    w.style = in.Bit() ? kRuleWndChild : 0;
    w.id = in.U8() % 4;
    const Rule& like = rules[in.U8() % rules.size()];
    w.cls = in.Bit() ? Variant(in, like.cls) : Text(in, 80);
    w.title = in.Bit() ? Variant(in, like.title) : Text(in, 80);
    const uint8_t pathKind = in.U8();
    w.hasPath = pathKind & 1;
    std::string folder = (pathKind & 2) ? std::string(560, 'd') + "\\" : "C:\\dir\\";
    w.path = (pathKind & 4) ? Variant(in, like.file) : folder + Variant(in, like.file);
    w.namePos =
        (pathKind & 8) ? static_cast<int>(in.U16() % 700) - 50 : GetFileNamePosA(w.path.c_str());
    w.titleGiven = in.Bit();

    std::vector<RuleRecord> records;
    for (const Rule& r : rules)
        records.push_back({r.flags, r.value, r.value2, static_cast<int32_t>(r.title.size()),
                           r.title.data(), r.id, static_cast<int32_t>(r.file.size()), r.file.data(),
                           static_cast<int32_t>(r.cls.size()), r.cls.data()});
    int kept = 0;
    const uint32_t need = RuleImageSize(records.data(), static_cast<int>(records.size()), &kept);
    std::vector<uint8_t> image(need ? need : 1);
    if (need)
        FuzzCheck(FillRuleImage(records.data(), static_cast<int>(records.size()), image.data(),
                                need) == need);

    // The title as the hooks read it: at most a buffer's worth with its terminator.
    const std::string readTitle =
        w.titleGiven ? w.title : w.title.substr(0, static_cast<size_t>(kRuleTitleCap - 1));
    TitleSource source{&w.title, 0};
    RuleWindowFacts f{};
    f.style = w.style;
    f.id = w.id;
    f.cls = w.cls.data();
    f.clsLen = static_cast<int>(w.cls.size());
    if (w.titleGiven) {
        f.title = w.title.data();
        f.titleLen = static_cast<int>(w.title.size());
    } else {
        f.readTitle = ReadTitle;
        f.ctx = &source;
    }
    if (w.hasPath) {
        f.path = w.path.data();
        f.pathLen = static_cast<int>(w.path.size());
        f.pathNamePos = w.namePos;
    }
    uint32_t value = 0xDEAD, value2 = 0xBEEF;
    const uint32_t flags = MatchRuleImage(need ? image.data() : nullptr, need, &f, &value, &value2);

    const Verdict want = Reference(rules, w, readTitle);
    if (want.index < 0) {
        FuzzCheck(flags == 0 && value == 0xDEAD && value2 == 0xBEEF);
    } else {
        const Rule& r = rules[static_cast<size_t>(want.index)];
        FuzzCheck(flags == r.flags && value == r.value && value2 == r.value2);
    }
    FuzzCheck(source.calls == (want.readsTitle ? 1 : 0));
    return 0;
}
