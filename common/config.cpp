// Readers over the key dictionary and the main program's load of "Kelo64.ini".
#include "common/config.h"

#include "common/heap.h"
#include "common/ini_text.h"

namespace {

const CfgKeyDef& Row(CfgKey key) {
    return kConfigKeys[key];
}

void FreeText(WChar** slot) {
    HeapFreeBytes(*slot);
    *slot = nullptr;
}

// Heap string of any-length key `key` number n; *given tells whether the file held a non-empty
// value (the result may still be null when it could not be held).
WChar* ReadHeapText(CfgKey key, unsigned n, const char* text, bool* given) {
    char name[kCfgNameCap];
    *given = false;
    if (!CfgKeyName(key, n, name, sizeof name)) return nullptr;
    const char* section = Row(key).section;
    // Asked first for the byte length: a byte never gives more than one UTF-16 unit.
    const int len = IniGetString(section, name, nullptr, nullptr, 0, text);
    if (len <= 0) return nullptr;
    *given = true;
    const size_t bytes = (static_cast<size_t>(len) + 1) * sizeof(WChar);
    WChar* buf = static_cast<WChar*>(HeapAllocBytes(bytes));
    if (!buf) return nullptr;
    if (IniGetString(section, name, nullptr, buf, len + 1, text) <= 0) {
        HeapFreeBytes(buf);
        return nullptr;
    }
    return buf;
}

} // namespace

int CfgKeyName(CfgKey key, unsigned n, char* out, int cap) {
    if (key < 0 || key >= CfgKeyCount || !out || cap <= 0) return 0;
    const CfgKeyDef& row = Row(key);
    char digits[12];
    int ndigits = 0;
    bool numbered = false;
    for (const char* p = row.name; *p; ++p)
        numbered = numbered || *p == '%';
    if (numbered) {
        if (n < row.first || n - row.first >= row.count) return 0;
        unsigned v = n;
        do {
            digits[ndigits++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
    }
    int len = 0;
    for (const char* p = row.name; *p; ++p) {
        if (*p == '%' && p[1]) {
            for (int i = ndigits - 1; i >= 0; --i) {
                if (len >= cap - 1) return out[0] = 0;
                out[len++] = digits[i];
            }
            ++p;
            continue;
        }
        if (len >= cap - 1) return out[0] = 0;
        out[len++] = *p;
    }
    out[len] = 0;
    return len;
}

uint32_t CfgApplyLimit(CfgKey key, uint32_t raw) {
    const CfgKeyDef& row = Row(key);
    const CfgLimit& lim = row.limit;
    switch (lim.kind) {
    case CfgLow16:
        return raw & 0xFFFF;
    case CfgStep: {
        int32_t v = static_cast<int32_t>(raw);
        if (v == 0) v = static_cast<int32_t>(row.def);
        if (v < lim.lo) v = lim.lo;
        if (v > lim.hi) v = lim.hi;
        return static_cast<uint32_t>(v);
    }
    case CfgAtMost:
        return raw > static_cast<uint32_t>(lim.hi) ? static_cast<uint32_t>(lim.hi) : raw;
    case CfgZeroAbove:
        return raw > static_cast<uint32_t>(lim.hi) ? 0 : raw;
    default:
        return raw;
    }
}

uint32_t CfgGetWord(CfgKey key, const char* text) {
    const CfgKeyDef& row = Row(key);
    uint32_t raw = row.def;
    if (row.reader == CfgHex)
        raw = IniGetHex(row.section, row.name, row.def, text);
    else if (row.reader == CfgDec)
        raw = static_cast<uint32_t>(
            IniGetInt(row.section, row.name, static_cast<int>(row.def), text));
    return CfgApplyLimit(key, raw);
}

int CfgGetPair(CfgKey key, unsigned n, uint32_t out[2], const char* text) {
    const CfgKeyDef& row = Row(key);
    const uint32_t defs[2] = {row.def, row.def};
    char name[kCfgNameCap];
    int read = 0;
    if (CfgKeyName(key, n, name, sizeof name)) {
        read = IniGetHexList(row.section, name, defs, out, 2, text);
    } else {
        out[0] = defs[0];
        out[1] = defs[1];
    }
    out[0] = CfgApplyLimit(key, out[0]);
    out[1] = CfgApplyLimit(key, out[1]);
    return read;
}

int CfgGetText(CfgKey key, WChar* out, int cap, const char* text) {
    const CfgKeyDef& row = Row(key);
    if (!out || cap <= 0) return 0;
    // The key's own limit wins over a larger buffer: a longer value reads as empty.
    if (row.limit.kind == CfgChars && cap > row.limit.hi + 1) cap = row.limit.hi + 1;
    return IniGetString(row.section, row.name, row.text, out, cap, text);
}

WChar* CfgGetTextAlloc(CfgKey key, unsigned n, const char* text) {
    bool given;
    return ReadHeapText(key, n, text, &given);
}

namespace {
// "0" for 0, otherwise "0x" and at least `digits` upper-case hexadecimal digits.
int AppendHex(uint32_t v, int digits, WChar* out) {
    if (v == 0) {
        out[0] = KW('0');
        return 1;
    }
    int n = 8;
    while (n > digits && !(v >> ((n - 1) * 4)))
        --n;
    out[0] = KW('0');
    out[1] = KW('x');
    for (int i = 0; i < n; ++i) {
        const unsigned d = (v >> ((n - 1 - i) * 4)) & 0xF;
        out[2 + i] = static_cast<WChar>(d < 10 ? KW('0') + d : KW('A') + d - 10);
    }
    return 2 + n;
}
} // namespace

int CfgFormatPair(uint32_t first, uint32_t second, WChar* out, int cap) {
    WChar buf[kCfgPairCap];
    int len = AppendHex(first, 6, buf);
    buf[len++] = KW(':');
    len += AppendHex(second, 8, buf + len);
    if (!out || len + 1 > cap) return 0;
    for (int i = 0; i < len; ++i)
        out[i] = buf[i];
    out[len] = 0;
    return len;
}

WChar** BuildClassList(const WChar* text, WChar sep) {
    if (!text || !text[0]) return nullptr;
    size_t len = 0;
    size_t seps = 0;
    for (; text[len]; ++len)
        if (sep && text[len] == sep) ++seps;
    // A leading separator means an empty list: just the closing null pointer.
    const bool empty = sep && text[0] == sep;
    const size_t pointers = empty ? 1 : seps + 2;
    const size_t units = empty ? 0 : len + 1;
    void* block = HeapAllocBytes(pointers * sizeof(WChar*) + units * sizeof(WChar));
    if (!block) return nullptr;
    WChar** list = static_cast<WChar**>(block);
    if (empty) {
        list[0] = nullptr;
        return list;
    }
    WChar* names = reinterpret_cast<WChar*>(list + pointers);
    size_t piece = 0;
    list[piece++] = names;
    for (size_t i = 0; i < len; ++i) {
        if (sep && text[i] == sep) {
            names[i] = 0;
            list[piece++] = names + i + 1;
        } else {
            names[i] = text[i];
        }
    }
    names[len] = 0;
    list[piece] = nullptr;
    return list;
}

int ClassListCount(WChar* const* list) {
    int n = 0;
    if (list)
        while (list[n])
            ++n;
    return n;
}

void FreeMainSettings(MainSettings* s) {
    FreeText(&s->ClickRunFile);
    for (WChar*& e : s->ExecFile)
        FreeText(&e);
    HeapFreeBytes(s->CloseProgmanCls);
    s->CloseProgmanCls = nullptr;
    for (WChar*& e : s->BtnExecFile)
        FreeText(&e);
}

int LoadMainSettingsText(MainSettings* s, const char* text, unsigned osMajor) {
    bool given;

    s->MainFlag = CfgGetWord(CfgMainFlag, text);
    s->WheelFlag = CfgGetWord(CfgWheelFlag, text);
    s->WndFlag = CfgGetWord(CfgWndFlag, text);

    s->MixerId = (CfgGetWord(CfgMxType, text) << 16) | CfgGetWord(CfgMxId, text);

    // A zero step becomes the default before the clamp; both live in the key's limit.
    s->VolStep = static_cast<int32_t>(CfgGetWord(CfgVolStep, text));
    // The mixer before Vista, and the endpoint without a mixer id, step by plain percent; an
    // endpoint with a mixer id from Vista on snaps to a grid of the step.
    s->VolumeScale = (osMajor < 6 || s->MixerId == 0) ? 100 : -100;

    s->DebugFlag = CfgGetWord(CfgDebugFlag, text);
    s->IconDelay = CfgGetWord(CfgIconDelay, text);

    // A missing or empty value leaves ClickRunFileSet as "MainFlag" has it; a value that could
    // not be held turns the option off.
    FreeText(&s->ClickRunFile);
    s->ClickRunFile = ReadHeapText(CfgClickRunFile, 0, text, &given);
    if (given) {
        if (s->ClickRunFile)
            s->MainFlag |= ClickRunFileSet;
        else
            s->MainFlag &= ~ClickRunFileSet;
    }

    CfgGetText(CfgDesktopClassName, s->DesktopClassName, CfgTextCap(CfgDesktopClassName), text);

    for (int id = 0; id < HotkeyCount; ++id)
        s->Hotkey[id] = CfgGetWord(CfgHotkeyKey(id), text);

    for (unsigned i = 0; i < 2; ++i) {
        FreeText(&s->ExecFile[i]);
        const unsigned number = kConfigKeys[CfgExecFile].first + i;
        s->ExecFile[i] = ReadHeapText(CfgExecFile, number, text, &given);
    }

    HeapFreeBytes(s->CloseProgmanCls);
    s->CloseProgmanCls = nullptr;
    {
        WChar sep[CfgTextCap(CfgSeparator)];
        WChar classes[CfgTextCap(CfgCloseProgmanCls)];
        CfgGetText(CfgSeparator, sep, CfgTextCap(CfgSeparator), text);
        if (CfgGetText(CfgCloseProgmanCls, classes, CfgTextCap(CfgCloseProgmanCls), text) > 0)
            s->CloseProgmanCls = BuildClassList(classes, sep[0]);
    }

    s->PauseProc = CfgGetWord(CfgPauseProc, text);

    s->HHkBlock.HHkVolUp = CfgGetWord(CfgHHkVolUp, text);
    s->HHkBlock.HHkVolDown = CfgGetWord(CfgHHkVolDown, text);
    s->HHkBlock.HHkVolMute = CfgGetWord(CfgHHkVolMute, text);
    s->HHkBlock.HHkFlags = CfgGetWord(CfgHHkFlags, text);
    s->HHkBlock.HHkVolStep = static_cast<int32_t>(CfgGetWord(CfgHHkVolStep, text));

    s->LLBlock.BtnFlag = CfgGetWord(CfgBtnFlag, text);
    s->LLBlock.SetNum = CfgGetWord(CfgSetNum, text);
    // Entries from SetNum on keep what they had: the hook only looks at the first SetNum.
    for (unsigned n = 0; n < s->LLBlock.SetNum; ++n) {
        uint32_t pair[2];
        CfgGetPair(CfgBtnSet, n, pair, text);
        s->LLBlock.Entry[n].Trigger = pair[0];
        s->LLBlock.Entry[n].Result = pair[1];
        FreeText(&s->BtnExecFile[n]);
        s->BtnExecFile[n] = ReadHeapText(CfgBtnExecFile, n, text, &given);
    }

    s->MouseSpeed = CfgGetWord(CfgMouseSpeed, text);

    s->LLBlock.MmvwlFlags = CfgGetWord(CfgMmvwlFlags, text);
    s->LLBlock.WheelVKey = CfgGetWord(CfgWheelVKey, text);

    uint32_t x[2];
    uint32_t y[2];
    CfgGetPair(CfgWheelX, 0, x, text);
    CfgGetPair(CfgWheelY, 0, y, text);
    for (int i = 0; i < 2; ++i) {
        s->LLBlock.Wheel[i].X = static_cast<uint16_t>(x[i]);
        s->LLBlock.Wheel[i].Y = static_cast<uint16_t>(y[i]);
    }

    return text != nullptr;
}
