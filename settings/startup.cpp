// Start-up decisions of the settings program.
#include "settings/startup.h"

#include "common/strutil.h"

const WChar* CommandArgument(const WChar* p) {
    if (!p) return p;
    if (*p == KW('"')) {
        for (++p; *p && *p != KW('"'); ++p) {
        }
        if (*p) ++p;
    } else {
        for (; *p && *p != KW(' ') && *p != KW('\t'); ++p) {
        }
    }
    while (*p == KW(' ') || *p == KW('\t'))
        ++p;
    return p;
}

StartRequest ParseStartRequest(const WChar* a) {
    if (!a || a[0] < KW('0') || a[0] > KW('9') || a[1]) return {false, 0};
    const int digit = a[0] - KW('0');
    if (digit == kDebugDialogDigit) return {true, 0};
    return {false, ClampPage(digit, kPageCount)};
}

int ClampPage(int page, int count) {
    if (page >= count) page = count - 1;
    return page < 0 ? 0 : page;
}

int FormatSettingsMutexName(WChar* out, int cap, int32_t desktop) {
    return FormatStemDecW(out, cap, KW(" Warning  "), desktop);
}

bool SplitTwoFields(const WChar* s, WChar* first, int firstCap, WChar* second, int secondCap) {
    if (!s || !s[0] || s[0] == KW('\n')) return false;
    int lf = 0;
    while (s[lf] && s[lf] != KW('\n'))
        ++lf;
    if (!s[lf]) return false;
    // CopyStringN copies at most size - 1 units and nothing for an empty field; the first
    // field ends at the line feed.
    if (firstCap > 0) first[0] = 0;
    if (secondCap > 0) second[0] = 0;
    CopyStringN(first, s, lf + 1 < firstCap ? lf + 1 : firstCap);
    CopyStringN(second, s + lf + 1, secondCap);
    return true;
}

int SplitLines(WChar* s, WChar** pieces, int max) {
    int n = 0;
    if (!s || max <= 0) return 0;
    pieces[n++] = s;
    for (; *s; ++s) {
        if (*s != KW('\n')) continue;
        *s = 0;
        if (n == max) break;
        pieces[n++] = s + 1;
    }
    return n;
}
