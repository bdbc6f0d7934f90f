#pragma once
// The settings program's copy of the values of "Kelo64.ini" that its pages edit, read from and
// written back into the settings text. Every key name, default and limit comes from the one
// dictionary in common/config.h; keys the program does not know survive a save because the
// writer edits the loaded text in place. Portable: no <windows.h>.
#include <cstdint>

#include "common/config.h"
#include "common/ini_text.h"

struct SettingsData {
    uint32_t MainFlag;
    uint32_t WheelFlag;
    uint32_t WndFlag;
    uint32_t MixerId; // "MxType" in bits 16-31, the low 16 bits of "MxId" in bits 0-15
    int32_t VolStep;  // -50 ... 50, never 0
    uint32_t DebugFlag;
    uint32_t Hotkey[HotkeyCount]; // hotkey id order
    int32_t KeyLimit;
    uint32_t BtnFlag;
    uint32_t SetNum; // 0 ... kBtnSetMax
    BtnSetEntry Entry[kBtnSetMax];
    // The number each entry had in the file ("BtnSet%u" and its "ExecFile%u"), -1 for a new
    // one: its command follows it when the entries are reordered.
    int8_t EntryOrigin[kBtnSetMax];
    // What the file held, so that a save after an untouched page adds no zero keys.
    uint32_t HotkeysAtLoad; // OR of the hotkey page's hotkeys as read
    uint32_t ButtonsAtLoad; // OR of BtnFlag, "HkMouseBtn" and every entry value read
};

// What a save may write besides the flags and the volume step.
struct SaveScope {
    unsigned osMajor; // "MxId" is written only below 6
    bool hotkeyPage;  // the hotkey page was opened: the "HotKey" keys of its ids
    bool buttonPage;  // the mouse-button page was opened: section "MouseBtn" and "HkMouseBtn"
};

// Fills every field from the text (null = no file: every default). Entries from SetNum on are
// cleared when SetNum is not 0 and keep their contents otherwise.
void LoadSettingsText(SettingsData* s, const char* text);
// Writes the fields into *text (null = no file: a new text is built). On an allocation failure
// returns false; *text is then the last complete text and still the caller's to free.
bool SaveSettingsText(const SettingsData& s, const SaveScope& scope, IniText* text);
// The debug dialog's save: "DebugFlag" and "HkDbgHook" only.
bool SaveDebugSettingsText(const SettingsData& s, IniText* text);
