// The remapper's record of its own reports: each note is taken once, look-alikes never, and a
// reader that falls behind loses only the oldest notes.
#include <gtest/gtest.h>

#include <thread>

#include "hook/report_record.h"

namespace {

constexpr uint64_t kPress = (2u << 16) | 0x020B; // entry 2, X button down
constexpr uint64_t kPoint = (200u << 16) | 300u;

TEST(ReportRecord, ANoteIsTakenOnceAndOnlyByItsOwnReport) {
    ReportRecord r = {};
    const uint64_t key = ReportRecordKey(kPress, kPoint);
    ReportRecordNote(&r, key);
    EXPECT_FALSE(ReportRecordTake(&r, ReportRecordKey(kPress, kPoint + 1)));
    EXPECT_FALSE(ReportRecordTake(&r, ReportRecordKey(kPress + 1, kPoint)));
    EXPECT_TRUE(ReportRecordTake(&r, key));
    EXPECT_FALSE(ReportRecordTake(&r, key)) << "taken already";
    // Two equal reports are two notes.
    ReportRecordNote(&r, key);
    ReportRecordNote(&r, key);
    EXPECT_TRUE(ReportRecordTake(&r, key));
    EXPECT_TRUE(ReportRecordTake(&r, key));
    EXPECT_FALSE(ReportRecordTake(&r, key));
}

TEST(ReportRecord, ParametersTheRemapperNeverPostsHaveNoKey) {
    const struct {
        uint64_t wParam, lParam;
    } kCases[] = {
        {0, 0},                          // no message
        {2u << 16, kPoint},              // entry 2, message 0
        {kPress | (1ull << 32), kPoint}, // a 64-bit wParam that ends like a real one
        {kPress, kPoint | (1ull << 40)},
    };
    ReportRecord r = {};
    for (const auto& c : kCases) {
        EXPECT_EQ(ReportRecordKey(c.wParam, c.lParam), 0u) << c.wParam << " " << c.lParam;
        EXPECT_FALSE(ReportRecordTake(&r, ReportRecordKey(c.wParam, c.lParam)));
    }
    // The cancel report carries no point.
    EXPECT_NE(ReportRecordKey(0x1F, 0), 0u);
}

TEST(ReportRecord, AFailedPostIsWithdrawn) {
    ReportRecord r = {};
    const uint64_t key = ReportRecordKey(kPress, kPoint);
    ReportRecordDrop(&r, ReportRecordNote(&r, key), key);
    EXPECT_FALSE(ReportRecordTake(&r, key));
}

TEST(ReportRecord, TheOldestNotesGiveWayWhenTheReaderFallsBehind) {
    ReportRecord r = {};
    for (uint64_t i = 0; i < kReportRecordSlots + 3; ++i)
        ReportRecordNote(&r, ReportRecordKey(kPress, i));
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_FALSE(ReportRecordTake(&r, ReportRecordKey(kPress, i))) << i;
    for (uint64_t i = 3; i < kReportRecordSlots + 3; ++i)
        EXPECT_TRUE(ReportRecordTake(&r, ReportRecordKey(kPress, i))) << i;
}

// Two readers racing for the same notes: each note goes to one of them.
TEST(ReportRecord, ANoteIsTakenByOneOfTwoRacingReaders) {
    for (int round = 0; round < 500; ++round) {
        ReportRecord r = {};
        for (uint64_t i = 0; i < kReportRecordSlots; ++i)
            ReportRecordNote(&r, ReportRecordKey(kPress, i));
        uint32_t taken[2] = {};
        auto reader = [&](int me) {
            for (uint64_t i = 0; i < kReportRecordSlots; ++i)
                taken[me] += ReportRecordTake(&r, ReportRecordKey(kPress, i));
        };
        std::thread other(reader, 1);
        reader(0);
        other.join();
        ASSERT_EQ(taken[0] + taken[1], kReportRecordSlots) << "round " << round;
    }
}

} // namespace
