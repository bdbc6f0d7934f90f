// The main program's load over arbitrary settings texts: it reads nothing outside the text,
// every limit holds afterwards, and a reload (with allocations failing part-way) frees what
// the previous load held.
// fuzz-max-len: 65535 (settings files of 64 KiB or more are never loaded)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/config.h"
#include "common/heap.h"
#include "common/ini_text.h"
#include "tests/fuzz_input.h"

namespace {

int Length(const WChar* s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// A heap string is null or non-empty, and a byte of the file never gives more than one unit.
void CheckHeapText(const WChar* s, size_t size) {
    if (s) FuzzCheck(Length(s) > 0 && static_cast<size_t>(Length(s)) <= size);
}

void CheckLimits(const MainSettings& s, const char* text, size_t size, unsigned osMajor) {
    FuzzCheck(s.VolStep != 0 && s.VolStep >= -50 && s.VolStep <= 50);
    FuzzCheck(s.HHkBlock.HHkVolStep != 0 && s.HHkBlock.HHkVolStep >= -50 &&
              s.HHkBlock.HHkVolStep <= 50);
    FuzzCheck(s.IconDelay <= 60000);
    FuzzCheck(s.LLBlock.SetNum <= static_cast<uint32_t>(kBtnSetMax));
    FuzzCheck(s.MouseSpeed <= 20);
    FuzzCheck(s.HHkBlock.HHkFlags <= 0xFFFF);
    FuzzCheck(s.VolumeScale == ((osMajor < 6 || s.MixerId == 0) ? 100 : -100));

    int n = 0;
    while (n < CfgTextCap(CfgDesktopClassName) && s.DesktopClassName[n])
        ++n;
    FuzzCheck(n < CfgTextCap(CfgDesktopClassName));

    CheckHeapText(s.ClickRunFile, size);
    for (const WChar* e : s.ExecFile)
        CheckHeapText(e, size);
    for (const WChar* e : s.BtnExecFile)
        CheckHeapText(e, size);

    // The bit is set only with a string, or when "MainFlag" itself had it.
    const CfgKeyDef& mainFlag = kConfigKeys[CfgMainFlag];
    if ((s.MainFlag & ClickRunFileSet) && !s.ClickRunFile)
        FuzzCheck(IniGetHex(mainFlag.section, mainFlag.name, mainFlag.def, text) & ClickRunFileSet);
    if (s.ClickRunFile) FuzzCheck(s.MainFlag & ClickRunFileSet);

    // The names of the class list came from at most 259 characters, split at separators.
    if (s.CloseProgmanCls) {
        int count = ClassListCount(s.CloseProgmanCls);
        int units = 0;
        for (int i = 0; i < count; ++i) {
            const WChar* name = s.CloseProgmanCls[i];
            FuzzCheck(reinterpret_cast<const void*>(name) >=
                      reinterpret_cast<const void*>(s.CloseProgmanCls + count + 1));
            units += Length(name) + 1;
        }
        FuzzCheck(units <= CfgTextCap(CfgCloseProgmanCls));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Files of 64 KiB or more are never loaded.
    if (size > 65535) return 0;
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (!text) return 0;
    if (size) std::memcpy(text, data, size);
    text[size] = 0;

    MainSettings s{};
    LoadMainSettingsText(&s, text, 10);
    CheckLimits(s, text, size, 10);

    // Reload over the strings of the first load, with the heap failing after a few blocks.
    HeapFailAfter(static_cast<long>(size % 7));
    LoadMainSettingsText(&s, text, 5);
    HeapFailAfter(-1);
    CheckLimits(s, text, size, 5);

    FreeMainSettings(&s);
    std::free(text);
    return 0;
}
