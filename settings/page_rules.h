#pragma once
// Rules the option pages share: which check box edits which bit of which word, when a hidden
// expert option shows, the combo index of a lines field, the numbers of scroll bars and
// spinner-stepped edits. Portable: no <windows.h>.
#include <cstdint>

#include "settings/settings_data.h"

enum PageWord : uint8_t { WordMain, WordWheel, WordWnd };

// When a check box shows on the page (the template holds the hidden ones without WS_VISIBLE).
enum Reveal : uint8_t {
    RevealVisible,        // visible in the template
    RevealWhenDifferent,  // hidden unless its bit differs from the dictionary's default
    RevealDifferentVista, // the same, and only from Windows Vista on
    RevealAlways,         // hidden in the template, always shown
    RevealNever,          // hidden; only the user's right double click shows it
};

struct CheckBit {
    int id;
    PageWord word;
    uint32_t mask;
    Reveal reveal;
};

uint32_t& PageWordOf(SettingsData& s, PageWord w);
uint32_t PageWordDefault(PageWord w);
// Whether a hidden check box is shown when the page opens.
bool ShowAtStart(const CheckBit& c, uint32_t word, unsigned osMajor);
// The bits of `word` that the table's boxes of that word edit.
uint32_t TableMask(const CheckBit* table, int n, PageWord w);
// The word after OK: the other bits kept, the table's bits as checked.
uint32_t StoreChecks(const CheckBit* table, int n, PageWord w, uint32_t old, uint32_t checked);

// Lines and columns combos: item n for a field n below 12, else the last ("page"); the last
// item or no selection (-1) stores 15.
constexpr int kLinesItems = 12;
int LinesIndexOf(uint32_t field);
uint32_t LinesFieldOf(int index);

// Scroll requests (the SB_ values) of a bar with a number.
enum ScrollRequest {
    ScrollLineUp = 0,
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
};
// New position of a scroll bar with range min ... max and page size: a line step of 1 or a
// page step, never beyond min or max - (page - 1); the thumb's track position; the ends.
int ScrollBarStep(int pos, int request, int track, int min, int max, int page);
// New number of an edit stepped by a spinner with range min ... max and page size p: up to the
// next multiple of p, down to the previous one, the ends; then clamped. Only the spinner's
// range is used, never its position.
int SpinEditStep(int value, int request, int min, int max, int page);

// The snap distance as stored: 0 becomes 1, above 50 becomes 50.
uint32_t SnapPixelsOfEntry(uint32_t v);
// The volume step typed into its edit: 0 becomes 5, clamped to -50 ... 50.
int32_t VolStepOfEntry(int32_t v);
