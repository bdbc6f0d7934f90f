// The main program's command line at a second start, any bytes: "-s" is silent, "-i" resets the
// icon, everything else shows the running copy; nothing past the first two characters (or the
// terminator) is read.
// fuzz-max-len: 4096
#include <cstdint>
#include <vector>

#include "common/notify.h"
#include "main/instance.h"
#include "tests/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the command line's bytes and its terminator, so ASan sees any read past them.
    std::vector<char> args(data, data + size);
    args.push_back(0);
    const int code = SecondStartCode(args.data());
    const bool dash = args[0] == '-';
    int want = KNM_SHOW;
    if (dash && args[1] == 's')
        want = -1;
    else if (dash && args[1] == 'i')
        want = KNM_RESETICON;
    FuzzCheck(code == want);
    FuzzCheck(SecondStartCode(nullptr) == KNM_SHOW);
    return 0;
}
