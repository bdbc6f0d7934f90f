// The name of a rule image's shared mapping, in a file of its own: the hook DLL needs it
// without the rule file reader and writer.
#include "common/rules.h"

int FormatRuleImageName(WChar* out, int cap, const WChar* stem, uint32_t desktop, uint32_t key,
                        unsigned counter) {
    if (!out || cap <= 0 || !stem) return 0;
    WChar buf[32];
    int n = 0;
    auto put = [&](WChar c) {
        if (n + 1 < cap) out[n] = c;
        ++n;
    };
    for (const WChar* s = stem; *s; ++s)
        put(*s);
    put(KW('0'));
    put(KW('x'));
    int k = 0;
    do {
        unsigned d = desktop & 0xF;
        buf[k++] = static_cast<WChar>(d < 10 ? KW('0') + d : KW('A') + d - 10);
        desktop >>= 4;
    } while (desktop);
    while (k)
        put(buf[--k]);
    put(KW(' '));
    for (int shift = 28; shift >= 0; shift -= 4) {
        const unsigned d = (key >> shift) & 0xF;
        put(static_cast<WChar>(d < 10 ? KW('0') + d : KW('A') + d - 10));
    }
    put(KW(' '));
    do {
        buf[k++] = static_cast<WChar>(KW('0') + counter % 10);
        counter /= 10;
    } while (counter);
    while (k)
        put(buf[--k]);
    if (n + 1 > cap) {
        out[0] = 0;
        return 0;
    }
    out[n] = 0;
    return n;
}
