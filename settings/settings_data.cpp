// Load and save of the settings program over the key dictionary.
#include "settings/settings_data.h"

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

// A number key written with the dictionary's reader: hexadecimal or decimal.
bool SetWord(CfgKey key, uint32_t value, IniText* text) {
    const CfgKeyDef& row = Row(key);
    if (row.reader == CfgDec)
        return Step(IniSetInt(row.section, row.name, static_cast<int>(value), *text), text);
    return Step(IniSetHex(row.section, row.name, value, *text), text);
}

bool SetPair(unsigned n, const BtnSetEntry& e, IniText* text) {
    char name[kCfgNameCap];
    WChar value[kCfgPairCap];
    if (!CfgKeyName(CfgBtnSet, n, name, sizeof name) ||
        !CfgFormatPair(e.Trigger, e.Result, value, kCfgPairCap))
        return false;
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
        }
    }
    s->ButtonsAtLoad = ButtonBits(*s, s->SetNum);
}

bool SaveSettingsText(const SettingsData& s, const SaveScope& scope, IniText* text) {
    if (!SetWord(CfgMainFlag, s.MainFlag, text) || !SetWord(CfgWheelFlag, s.WheelFlag, text) ||
        !SetWord(CfgWndFlag, s.WndFlag, text))
        return false;
    // From Vista on the mixer is not chosen by number: the key stays as the user left it.
    if (scope.osMajor < 6 && !SetWord(CfgMxId, s.MixerId & 0xFFFF, text)) return false;
    if (!SetWord(CfgVolStep, static_cast<uint32_t>(s.VolStep), text)) return false;

    if (scope.hotkeyPage && (s.HotkeysAtLoad | HotkeyPageBits(s))) {
        for (int id = 0; id < kHotkeyPageCount; ++id)
            if (!SetWord(CfgHotkeyKey(id), s.Hotkey[id], text)) return false;
    }

    if (scope.buttonPage && (s.ButtonsAtLoad | ButtonBits(s, kBtnSetMax))) {
        const uint32_t count = s.SetNum > static_cast<uint32_t>(kBtnSetMax)
                                   ? static_cast<uint32_t>(kBtnSetMax)
                                   : s.SetNum;
        if (!SetWord(CfgBtnFlag, s.BtnFlag, text) || !SetWord(CfgSetNum, count, text)) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!SetPair(i, s.Entry[i], text)) return false;
        for (uint32_t i = count; i < static_cast<uint32_t>(kBtnSetMax); ++i) {
            char name[kCfgNameCap];
            if (CfgKeyName(CfgBtnSet, i, name, sizeof name))
                IniDeleteKey(Row(CfgBtnSet).section, name, *text);
        }
        if (!SetWord(CfgHkMouseBtn, s.Hotkey[HkMouseBtn], text)) return false;
    }
    return true;
}

bool SaveDebugSettingsText(const SettingsData& s, IniText* text) {
    return SetWord(CfgDebugFlag, s.DebugFlag, text) &&
           SetWord(CfgHkDbgHook, s.Hotkey[HkDbgHook], text);
}
