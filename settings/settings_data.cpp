// Load and save of the settings program over the key dictionary.
#include "settings/settings_data.h"

#include "common/heap.h"

namespace {

const CfgKeyDef& Row(CfgKey key) {
    return kConfigKeys[key];
}

// One setter step: *text moves on only when the setter succeeded.
bool Step(IniText next, IniText* text) {
    if (!next) return false;
    *text = next;
    return true;
}

// A number key written with the dictionary's reader: hexadecimal or decimal. A key that
// already reads as the value keeps its bytes, so a save without a change leaves a hand-written
// file as it is; only a new file gets every key.
bool SetWord(CfgKey key, uint32_t value, IniText* text, bool fresh) {
    const CfgKeyDef& row = Row(key);
    if (!fresh && *text && CfgGetWord(key, *text) == value) return true;
    if (row.reader == CfgDec)
        return Step(IniSetInt(row.section, row.name, static_cast<int>(value), *text), text);
    return Step(IniSetHex(row.section, row.name, value, *text), text);
}

bool SetPair(unsigned n, const BtnSetEntry& e, IniText* text, bool fresh) {
    char name[kCfgNameCap];
    WChar value[kCfgPairCap];
    if (!CfgKeyName(CfgBtnSet, n, name, sizeof name) ||
        !CfgFormatPair(e.Trigger, e.Result, value, kCfgPairCap))
        return false;
    uint32_t had[2];
    if (!fresh && *text) {
        CfgGetPair(CfgBtnSet, n, had, *text);
        if (had[0] == e.Trigger && had[1] == e.Result) return true;
    }
    return Step(IniSetString(Row(CfgBtnSet).section, name, value, *text), text);
}

uint32_t HotkeyPageBits(const SettingsData& s) {
    uint32_t bits = 0;
    for (int id = 0; id < kHotkeyPageCount; ++id)
        bits |= s.Hotkey[id];
    return bits;
}

uint32_t ButtonBits(const SettingsData& s, uint32_t entries) {
    uint32_t bits = s.BtnFlag | s.Hotkey[HkMouseBtn];
    for (uint32_t i = 0; i < entries; ++i)
        bits |= s.Entry[i].Trigger | s.Entry[i].Result;
    return bits;
}

// The command of "ExecFile%u" belongs to its entry: after a sort, a move or a delete each
// entry's command is written under its new number, and numbers without an entry lose theirs.
bool MoveExecFiles(const SettingsData& s, uint32_t count, IniText* text) {
    if (!*text) return true;
    bool moved = false;
    for (uint32_t i = 0; i < count; ++i)
        moved |= s.EntryOrigin[i] != static_cast<int8_t>(i);
    const uint32_t had = CfgGetWord(CfgSetNum, *text);
    if (!moved && count >= had) return true;

    const char* section = Row(CfgBtnExecFile).section;
    char names[kBtnSetMax][kCfgNameCap];
    WChar* commands[kBtnSetMax] = {};
    bool ok = true;
    for (unsigned n = 0; n < static_cast<unsigned>(kBtnSetMax); ++n) {
        if (!CfgKeyName(CfgBtnExecFile, n, names[n], kCfgNameCap)) return false;
        const int len = IniGetString(section, names[n], nullptr, nullptr, 0, *text);
        if (len <= 0) continue;
        // Each byte gives at most one UTF-16 unit.
        commands[n] = static_cast<WChar*>(HeapAllocBytes(sizeof(WChar) * (len + 1)));
        if (!commands[n] ||
            IniGetString(section, names[n], nullptr, commands[n], len + 1, *text) <= 0)
            ok = false;
    }
    for (unsigned n = 0; ok && n < static_cast<unsigned>(kBtnSetMax); ++n) {
        const int from = n < count ? s.EntryOrigin[n] : -1;
        if (from == static_cast<int>(n)) continue;
        const WChar* command = from >= 0 && from < kBtnSetMax ? commands[from] : nullptr;
        if (command)
            ok = Step(IniSetString(section, names[n], command, *text), text);
        else
            IniDeleteKey(section, names[n], *text);
    }
    for (WChar* c : commands)
        if (c) HeapFreeBytes(c);
    return ok;
}

} // namespace

void LoadSettingsText(SettingsData* s, const char* text) {
    s->MainFlag = CfgGetWord(CfgMainFlag, text);
    s->WheelFlag = CfgGetWord(CfgWheelFlag, text);
    s->WndFlag = CfgGetWord(CfgWndFlag, text);
    s->MixerId = (CfgGetWord(CfgMxType, text) << 16) | CfgGetWord(CfgMxId, text);
    s->VolStep = static_cast<int32_t>(CfgGetWord(CfgVolStep, text));
    s->DebugFlag = CfgGetWord(CfgDebugFlag, text);
    for (int id = 0; id < HotkeyCount; ++id)
        s->Hotkey[id] = CfgGetWord(CfgHotkeyKey(id), text);
    s->KeyLimit = static_cast<int32_t>(CfgGetWord(CfgKeyLimit, text));
    s->HotkeysAtLoad = HotkeyPageBits(*s);

    s->BtnFlag = CfgGetWord(CfgBtnFlag, text);
    s->SetNum = CfgGetWord(CfgSetNum, text);
    if (s->SetNum) {
        for (unsigned i = 0; i < static_cast<unsigned>(kBtnSetMax); ++i) {
            uint32_t pair[2] = {0, 0};
            if (i < s->SetNum) CfgGetPair(CfgBtnSet, i, pair, text);
            s->Entry[i].Trigger = pair[0];
            s->Entry[i].Result = pair[1];
            s->EntryOrigin[i] = static_cast<int8_t>(i < s->SetNum ? i : -1);
        }
    }
    s->ButtonsAtLoad = ButtonBits(*s, s->SetNum);
}

bool SaveSettingsText(const SettingsData& s, const SaveScope& scope, IniText* text) {
    const bool fresh = !*text;
    if (!SetWord(CfgMainFlag, s.MainFlag, text, fresh) ||
        !SetWord(CfgWheelFlag, s.WheelFlag, text, fresh) ||
        !SetWord(CfgWndFlag, s.WndFlag, text, fresh))
        return false;
    // From Vista on the mixer is not chosen by number: the key stays as the user left it.
    if (scope.osMajor < 6 && !SetWord(CfgMxId, s.MixerId & 0xFFFF, text, fresh)) return false;
    if (!SetWord(CfgVolStep, static_cast<uint32_t>(s.VolStep), text, fresh)) return false;

    if (scope.hotkeyPage && (s.HotkeysAtLoad | HotkeyPageBits(s))) {
        for (int id = 0; id < kHotkeyPageCount; ++id)
            if (!SetWord(CfgHotkeyKey(id), s.Hotkey[id], text, fresh)) return false;
    }

    if (scope.buttonPage && (s.ButtonsAtLoad | ButtonBits(s, kBtnSetMax))) {
        const uint32_t count = s.SetNum > static_cast<uint32_t>(kBtnSetMax)
                                   ? static_cast<uint32_t>(kBtnSetMax)
                                   : s.SetNum;
        // Entries that went away take their keys with them; keys beyond an unchanged count
        // are the user's and stay.
        const bool shrunk = *text && CfgGetWord(CfgSetNum, *text) > count;
        if (!MoveExecFiles(s, count, text)) return false;
        if (!SetWord(CfgBtnFlag, s.BtnFlag, text, fresh) || !SetWord(CfgSetNum, count, text, fresh))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!SetPair(i, s.Entry[i], text, fresh)) return false;
        for (uint32_t i = count; shrunk && i < static_cast<uint32_t>(kBtnSetMax); ++i) {
            char name[kCfgNameCap];
            if (CfgKeyName(CfgBtnSet, i, name, sizeof name))
                IniDeleteKey(Row(CfgBtnSet).section, name, *text);
        }
        if (!SetWord(CfgHkMouseBtn, s.Hotkey[HkMouseBtn], text, fresh)) return false;
    }
    return true;
}

bool SaveDebugSettingsText(const SettingsData& s, IniText* text) {
    const bool fresh = !*text;
    return SetWord(CfgDebugFlag, s.DebugFlag, text, fresh) &&
           SetWord(CfgHkDbgHook, s.Hotkey[HkDbgHook], text, fresh);
}
