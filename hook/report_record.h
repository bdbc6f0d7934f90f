#pragma once
// The reports the remapper posted to its owner, noted before each post, so that the main
// program (the remapper runs in its process) acts only on what its own worker sent and not on
// a look-alike another program posted. Process-local, bounded, lock-free: the worker never
// waits for the reader, and the oldest note gives way when the reader falls behind.
#include <cstdint>

constexpr uint32_t kReportRecordSlots = 32;

struct ReportRecord {
    uint64_t slot[kReportRecordSlots]; // 0: free
    uint32_t next;
};

// One report as one word, or 0 for a report the remapper never posts: both of its parameters
// fit 32 bits, and its low word (the button message, or the cancel) is never 0.
inline uint64_t ReportRecordKey(uint64_t wParam, uint64_t lParam) {
    if ((wParam >> 32) || (lParam >> 32) || !(wParam & 0xFFFF)) return 0;
    return (wParam << 32) | lParam;
}

// Notes a report about to be posted; returns its slot for ReportRecordDrop.
inline uint32_t ReportRecordNote(ReportRecord* r, uint64_t key) {
    const uint32_t at = __atomic_fetch_add(&r->next, 1, __ATOMIC_RELAXED) % kReportRecordSlots;
    __atomic_store_n(&r->slot[at], key, __ATOMIC_RELEASE);
    return at;
}

// Withdraws a note whose post failed (unless a later note took the slot).
inline void ReportRecordDrop(ReportRecord* r, uint32_t at, uint64_t key) {
    uint64_t expected = key;
    __atomic_compare_exchange_n(&r->slot[at], &expected, 0, false, __ATOMIC_ACQ_REL,
                                __ATOMIC_RELAXED);
}

// Whether the report was noted and not taken yet; a note is taken once.
inline bool ReportRecordTake(ReportRecord* r, uint64_t key) {
    if (!key) return false;
    for (uint64_t& s : r->slot) {
        uint64_t expected = key;
        if (__atomic_load_n(&s, __ATOMIC_ACQUIRE) == key &&
            __atomic_compare_exchange_n(&s, &expected, 0, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_RELAXED))
            return true;
    }
    return false;
}
