// The record of the remapper's reports against a plain list of the notes: any run of notes (of
// the reports the remapper posts), withdrawn notes and look-alike reports another program
// posts, with any parameters. A report is taken only when it was noted, is among the last
// slots' notes and was not taken or withdrawn before; and no two reports share a key.
// fuzz-max-len: 4096 (a few hundred reports)
#include <cstdint>
#include <vector>

#include "hook/report_record.h"
#include "tests/fuzz_input.h"

namespace {

// The parameters of a report: mostly what the remapper posts (entry and button message in
// wParam, a point in lParam), now and then any 64 bits.
void Parameters(FuzzInput& in, uint64_t* wParam, uint64_t* lParam) {
    if (in.Bit()) {
        *wParam = in.U64();
        *lParam = in.U64();
        return;
    }
    static constexpr uint32_t kMessages[] = {0x201, 0x202, 0x204, 0x205, 0x207, 0x208, 0x1F, 0};
    *wParam = (static_cast<uint64_t>(in.U8() % 10) << 16) | kMessages[in.U8() % 8];
    *lParam = in.U8() % 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    static ReportRecord record;
    record = ReportRecord{};
    record.next = in.Bit() ? in.U32() : 0; // the counter wraps some time
    // The plain list: what each slot holds, as the notes filled it in order.
    std::vector<uint64_t> slots(kReportRecordSlots, 0);
    uint32_t next = record.next;
    while (in.n) {
        uint64_t wParam, lParam;
        Parameters(in, &wParam, &lParam);
        const uint64_t key = ReportRecordKey(wParam, lParam);
        const bool fits = !(wParam >> 32) && !(lParam >> 32) && (wParam & 0xFFFF);
        FuzzCheck((key != 0) == fits);
        if (key) FuzzCheck((key >> 32) == wParam && (key & 0xFFFFFFFF) == lParam);
        switch (in.U8() % 3) {
        case 0: { // the remapper posts it
            if (!key) break;
            const uint32_t at = ReportRecordNote(&record, key);
            FuzzCheck(at == next % kReportRecordSlots);
            slots[at] = key;
            ++next;
            if (in.U8() % 8 == 0) { // the post failed
                ReportRecordDrop(&record, at, key);
                slots[at] = 0;
            }
            break;
        }
        default: { // the main program receives it
            bool noted = false;
            for (uint64_t& s : slots)
                if (key && s == key && !noted) {
                    s = 0;
                    noted = true;
                }
            FuzzCheck(ReportRecordTake(&record, key) == noted);
            break;
        }
        }
        for (uint32_t i = 0; i < kReportRecordSlots; ++i)
            FuzzCheck(record.slot[i] == slots[i]);
    }
    return 0;
}
