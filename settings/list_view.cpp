/*
 * Cuts a column text into lines and fields by writing zeros over its separators, so the titles
 * remain pointers into the caller's buffer and last only as long as it does.
 */
#include "settings/list_view.h"

namespace {

// The number at p (digits only) and where it ends; -1 when p has no digit.
int Number(const WChar* p) {
    if (*p < KW('0') || *p > KW('9')) return -1;
    int n = 0;
    // The bound keeps n from overflowing: a digit is added only to 99999 or less, so 999999 is the
    // largest result.
    while (*p >= KW('0') && *p <= KW('9') && n < 100000)
        n = n * 10 + (*p++ - KW('0'));
    return n;
}

} // namespace

int SplitListColumns(WChar* columns, ListColumn* out, int max) {
    int count = 0;
    WChar* p = columns;
    while (p && *p && count < max) {
        WChar* line = p;
        while (*p && *p != KW('\n'))
            ++p;
        if (*p) *p++ = 0;
        WChar* fields[3] = {line, nullptr, nullptr};
        int f = 1;
        for (WChar* q = line; *q && f < 3; ++q)
            if (*q == KW(';')) {
                *q = 0;
                fields[f++] = q + 1;
            }
        // An empty line still makes a column, with an empty title.
        ListColumn& c = out[count++];
        c.title = fields[0];
        int width = fields[1] ? Number(fields[1]) : -1;
        c.width = width < 0 ? 100 : width;
        int format = fields[2] ? Number(fields[2]) : -1;
        c.format = format < 0 ? 0 : format;
    }
    return count;
}
