// Arbitrary settings text through every reader, then one setter or the deleter, checking that
// nothing is read outside the block (ASan), that the edit touches only its own line, and that
// a plain value reads back as written.
//
// Input: op, section length, key length, value length (UTF-16 units), then the section and
// key bytes, the value (two bytes a unit), and the rest is the text.
// fuzz-max-len: 65615 (a settings text below 64 KiB behind the op header and its fields)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ini_text.h"
#include "tests/fuzz_input.h"

namespace {

using WString = std::basic_string<WChar>;

bool IsPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

size_t Count(const std::string& s, size_t from, size_t to, char c) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        n += s[i] == c;
    return n;
}

// The span [prefix, before.size() - suffix) of `before` that became
// [prefix, after.size() - suffix) of `after`.
void Diff(const std::string& before, const std::string& after, size_t* prefix, size_t* suffix) {
    size_t p = 0;
    while (p < before.size() && p < after.size() && before[p] == after[p])
        ++p;
    size_t s = 0;
    while (s < before.size() - p && s < after.size() - p &&
           before[before.size() - 1 - s] == after[after.size() - 1 - s])
        ++s;
    *prefix = p;
    *suffix = s;
}

void ReadEverything(const char* section, const char* key, const char* text) {
    WChar buf[32];
    IniGetString(section, key, KW("default"), buf, 32, text);
    const int len = IniGetString(section, key, nullptr, nullptr, 0, text);
    FuzzCheck(len >= 0);
    IniGetString(section, key, KW("d"), buf, 1, text);
    IniGetInt(section, key, 7, text);
    IniGetHex(section, key, 7, text);
    uint32_t defs[4] = {1, 2, 3, 4};
    uint32_t out[4];
    const int n = IniGetHexList(section, key, defs, out, 4, text);
    FuzzCheck(n >= 0 && n <= 4);
    // Walk every section and key from start to end; cursors only move forward.
    char* cursor = const_cast<char*>(text);
    while (*cursor) {
        char* before = cursor;
        char* body = IniFindSection(section, &cursor);
        FuzzCheck(cursor >= before);
        if (!body) break;
        char* keyCursor = cursor;
        while (IniFindKey(key, &keyCursor))
            FuzzCheck(keyCursor >= cursor);
        if (cursor == before) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const unsigned op = data[0] % 4;
    const size_t sectionLen = data[1] % 16;
    const size_t keyLen = data[2] % 16;
    const size_t valueLen = data[3] % 24;
    size_t at = 4;
    if (size < at + sectionLen + keyLen + 2 * valueLen) return 0;
    const std::string section(reinterpret_cast<const char*>(data + at), sectionLen);
    at += sectionLen;
    const std::string key(reinterpret_cast<const char*>(data + at), keyLen);
    at += keyLen;
    WString value;
    for (size_t i = 0; i < valueLen; ++i, at += 2)
        value.push_back(static_cast<WChar>(data[at] | (data[at + 1] << 8)));
    // Names and values stop at their first NUL, as C strings do.
    const std::string sec = section.c_str();
    const std::string k = key.c_str();
    value = value.c_str();

    IniText text = IniFromBytes(reinterpret_cast<const char*>(data + at), size - at);
    if (!text) return 0;
    const std::string before = text;
    ReadEverything(sec.c_str(), k.c_str(), text);

    const bool plain = IsPlainName(sec) && IsPlainName(k);
    bool plainValue = true;
    for (WChar c : value)
        plainValue = plainValue && c >= 0x20 && c < 0x7F;

    if (op == 3) {
        // A present key ignores the default.
        const bool existed = IniGetInt(sec.c_str(), k.c_str(), 1, text) ==
                             IniGetInt(sec.c_str(), k.c_str(), 2, text);
        const int removed = IniDeleteKey(sec.c_str(), k.c_str(), text);
        const std::string after = text;
        FuzzCheck(removed == (existed ? 1 : 0));
        if (!removed) {
            FuzzCheck(after == before);
        } else {
            // One line with its own line end went, nothing else changed.
            size_t p, s;
            Diff(before, after, &p, &s);
            FuzzCheck(after.size() < before.size());
            FuzzCheck(p + s == after.size());
            const size_t end = before.size() - s;
            FuzzCheck(Count(before, p, end, '\r') <= 1 && Count(before, p, end, '\n') <= 1);
        }
        IniFree(text);
        return 0;
    }

    IniText next = nullptr;
    WString expected = value;
    if (op == 0) {
        next = IniSetString(sec.c_str(), k.c_str(), value.c_str(), text);
    } else if (op == 1) {
        const int v = static_cast<int>(value.size() * 7919u) - 50;
        next = IniSetInt(sec.c_str(), k.c_str(), v, text);
        expected.clear();
        for (char c : std::to_string(v))
            expected.push_back(static_cast<WChar>(c));
    } else {
        const uint32_t v = static_cast<uint32_t>(value.size()) * 0x10001u;
        next = IniSetHex(sec.c_str(), k.c_str(), v, text);
        char buf[16];
        std::snprintf(buf, sizeof buf, v ? "0x%08X" : "0", v);
        expected.clear();
        for (const char* c = buf; *c; ++c)
            expected.push_back(static_cast<WChar>(*c));
    }
    FuzzCheck(next != nullptr);
    const std::string after = next;
    size_t p, s;
    Diff(before, after, &p, &s);
    FuzzCheck(p + s <= before.size() && p + s <= after.size());
    // Only the changed line: bytes of the old text that were replaced hold no line end ...
    FuzzCheck(Count(before, p, before.size() - s, '\r') == 0);
    FuzzCheck(Count(before, p, before.size() - s, '\n') == 0);
    // ... and what was added is at most a separator, a header and the key's line.
    FuzzCheck(Count(after, p, after.size() - s, '\n') <= 4);
    if (plain && (op != 0 || plainValue)) {
        WChar buf[64];
        const int n = IniGetString(sec.c_str(), k.c_str(), KW("?"), buf, 64, next);
        FuzzCheck(WString(buf, static_cast<size_t>(n)) == expected);
    }
    IniFree(next);
    return 0;
}
