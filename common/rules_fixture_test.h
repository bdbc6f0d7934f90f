/*
 * Parse runs a text through ParseRuleBuffer and copies each record into a Rule that owns its
 * strings, so results outlive the buffer and can be compared and printed by gtest.
 */
#pragma once
// The rules a text parses into, as values, for the reader's and the writer's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/heap.h"
#include "common/rules.h"

namespace rulestest {

struct Rule {
    uint32_t flags;
    uint32_t value;
    uint32_t value2;
    std::string title;
    int32_t id;
    std::string file;
    // May hold line ends: length 5 over "abc" CR LF gives all five bytes.
    std::string cls;
};

inline bool operator==(const Rule& a, const Rule& b) {
    return a.flags == b.flags && a.value == b.value && a.value2 == b.value2 && a.title == b.title &&
           a.id == b.id && a.file == b.file && a.cls == b.cls;
}

// Back to decimal before the id, since hex would print -1 as ffffffff.
inline void PrintTo(const Rule& r, std::ostream* os) {
    *os << std::hex << "{0x" << r.flags << ", 0x" << r.value << ", 0x" << r.value2 << std::dec
        << ", \"" << r.title << "\", " << r.id << ", \"" << r.file << "\", \"" << r.cls << "\"}";
}

inline std::vector<Rule> Parse(const std::string& text) {
    // A private copy, because parsing writes zero bytes into its text.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    RuleRecord* recs = nullptr;
    int n = ParseRuleBuffer(buf.data(), &recs);
    std::vector<Rule> out;
    for (int i = 0; i < n; ++i) {
        const RuleRecord& r = recs[i];
        EXPECT_EQ(static_cast<size_t>(r.titleLen), strlen(r.title)) << "title terminated in place";
        EXPECT_EQ(static_cast<size_t>(r.fileLen), strlen(r.file));
        // Copied by length while buf, which the record's pointers refer to, is still alive.
        out.push_back({r.flags, r.value, r.value2, std::string(r.title, r.titleLen), r.id,
                       std::string(r.file, r.fileLen), std::string(r.cls, r.classLen)});
    }
    HeapFreeBytes(recs);
    return out;
}

} // namespace rulestest
