/*
 * Takes the hotkeys' decisions from arguments alone, without calling the system: the next priority
 * class and its level, the close key's target and the expansion of path tokens in a command line.
 * For a priority step the caller first turns the OS version and held keys into option bits, then
 * passes those to the ladder. The expansion gets its path through a callback, asked at the first
 * token and reused for later ones. No state outlives a call.
 */
#include "main/hotkeys.h"

#include "common/strutil.h"

// OnHotkey indexes the table by id, so a row out of place would run another key's action. This
// checks the last row; the table test checks each one.
static_assert(kHotkeys[HkDbgHook].id == HkDbgHook, "one row per hotkey, in id order");

uint32_t PriorityOptions(unsigned osMajor, bool bothShift, bool bothCtrl, bool bothAlt,
                         bool bothWin) {
    uint32_t options = osMajor > 4 ? PrioHasMiddleClasses : 0;
    if (bothShift || bothCtrl || bothAlt || bothWin) options |= PrioAllowRealtime;
    return options;
}

uint32_t NextPriorityClass(uint32_t current, int direction, uint32_t options) {
    const bool middle = (options & PrioHasMiddleClasses) != 0;
    const bool realtime = (options & PrioAllowRealtime) != 0;
    const bool up = direction > 0;
    // The class values do not rise with priority (normal is 0x20, idle 0x40), so the steps are
    // spelled out. At an end of the ladder the class itself comes back, which differs from the 0
    // of an unknown class.
    switch (current) {
    case PrioIdle:
        return up ? (middle ? PrioBelowNormal : PrioNormal) : PrioIdle;
    case PrioBelowNormal:
        return up ? PrioNormal : PrioIdle;
    case PrioNormal:
        return up ? (middle ? PrioAboveNormal : PrioHigh) : (middle ? PrioBelowNormal : PrioIdle);
    case PrioAboveNormal:
        return up ? PrioHigh : PrioNormal;
    case PrioHigh:
        return up ? (realtime ? PrioRealtime : PrioHigh) : (middle ? PrioAboveNormal : PrioNormal);
    case PrioRealtime:
        // Without both keys held a realtime process steps back to high either way.
        return up ? (realtime ? PrioRealtime : PrioHigh) : PrioHigh;
    default:
        return 0;
    }
}

int PriorityLevel(uint32_t priorityClass) {
    switch (priorityClass) {
    case PrioIdle:
        return -2;
    case PrioBelowNormal:
        return -1;
    case PrioNormal:
        return 0;
    case PrioAboveNormal:
        return 1;
    case PrioHigh:
        return 2;
    case PrioRealtime:
        return 3;
    default:
        return kNoPriorityLevel;
    }
}

bool CloseTargetIsDesktop(const WChar* className, WChar* const* list) {
    if (!list) return false;
    if (!list[0]) return true;
    // Tested after the empty list, which holds even without a class name. An empty name let
    // through would equal each listed name up to its own end.
    if (!className || !className[0]) return false;
    for (int i = 0; list[i]; ++i)
        // An empty name would equal every class up to its own end.
        if (list[i][0] && CompareNoCaseW(className, list[i]) == 0) return true;
    return false;
}

namespace {

bool TokenAt(const WChar* s, const char* token) {
    for (int i = 0; token[i]; ++i)
        if (s[i] != static_cast<WChar>(token[i])) return false;
    return true;
}

} // namespace

int ExpandExeTokensWith(const WChar* text, ExePathSource source, void* context, WChar* out,
                        int cap) {
    if (!text || !out || cap < 1) return 0;
    WChar path[kExePathCap];
    int pathLen = -1; // not asked yet
    int n = 0;
    bool quoted = false; // within quotes of the text itself
    auto put = [&](const WChar* s, int len) {
        // One unit stays free for the terminator, and a piece goes in whole or not at all.
        if (len >= cap - n) return false;
        for (int i = 0; i < len; ++i)
            out[n++] = s[i];
        return true;
    };
    for (const WChar* p = text; *p;) {
        const bool exe = p[0] == '%' && TokenAt(p, "%exe%");
        const bool dir = p[0] == '%' && TokenAt(p, "%dir%");
        if (!exe && !dir) {
            if (!put(p, 1)) {
                out[n] = 0;
                return kExpandTooLong;
            }
            quoted = quoted != (*p == '"');
            ++p;
            continue;
        }
        if (pathLen < 0) {
            pathLen = source ? source(context, path, kExePathCap) : 0;
            if (pathLen <= 0 || pathLen >= kExePathCap) {
                out[0] = 0;
                return 0;
            }
            path[pathLen] = 0;
            for (int i = 0; i < pathLen; ++i)
                if (path[i] == '"') {
                    // No file name holds one; inserted, it would end the quotes.
                    out[0] = 0;
                    return kExpandRefused;
                }
        }
        int len = pathLen;
        if (dir) {
            const int name = GetFileNamePosW(path);
            // In "C:\A\b.exe" the name starts at 5, so the folder is the 4 units before the
            // separator.
            len = name >= 2 ? name - 1 : 0;
        }
        // Quoted, a path with blanks stays one argument and a command interpreter takes an
        // '&' in it as a character.
        const bool addQuotes = !quoted && len > 0;
        const WChar quote[] = {'"'};
        // With cap 12 a path of 10 units still fits after the opening quote, and the closing quote
        // fails.
        if ((addQuotes && !put(quote, 1)) || !put(path, len) || (addQuotes && !put(quote, 1))) {
            out[n] = 0;
            return kExpandTooLong;
        }
        p += 5;
    }
    out[n] = 0;
    return n;
}
