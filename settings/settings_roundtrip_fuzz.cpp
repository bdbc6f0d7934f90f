// The settings program's round trip over arbitrary files: a file the reader cannot take whole
// is refused, and any other one, loaded and saved with no change, keeps every byte. Each page
// combination is tried, since each page writes its own keys.
// fuzz-max-len: 70000 (files of 64 KiB or more are refused)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/ini_text.h"
#include "settings/settings_data.h"
#include "tests/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    if (CheckTextBytes(bytes, size, 65536) != TextFine) return 0;
    IniText original = IniFromBytes(bytes, size);
    if (!original) return 0;
    SettingsData s{};
    LoadSettingsText(&s, original);
    for (unsigned combo = 0; combo < 8; ++combo) {
        const SaveScope scope{combo & 1 ? 5u : 10u, (combo & 2) != 0, (combo & 4) != 0};
        IniText text = IniFromBytes(bytes, size);
        if (!text) break;
        FuzzCheck(SaveSettingsText(s, scope, &text));
        FuzzCheck(std::strlen(text) == size && std::memcmp(text, bytes, size) == 0);
        IniFree(text);
        // The debug dialog's save, unchanged, too.
        text = IniFromBytes(bytes, size);
        if (!text) break;
        FuzzCheck(SaveDebugSettingsText(s, &text));
        FuzzCheck(std::strlen(text) == size && std::memcmp(text, bytes, size) == 0);
        IniFree(text);
    }
    IniFree(original);
    return 0;
}
