// Command lines as the settings file holds them (any text below its 64 KiB, as UTF-16) with an
// argument and the program folder, through BuildStartCommand: the result stays within its three
// buffers (an exact-size block, so ASan sees a unit written past them), is terminated, and a
// start that succeeds has something to start. Which files exist follows from the input: a path
// exists when the sum of its units is divisible by the first byte made odd.
// fuzz-max-len: 131072 (a settings value below 64 KiB, two bytes a unit)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "main/program_start.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int Length(const WChar* s, int cap) {
    int n = 0;
    while (n < cap && s[n])
        ++n;
    return n;
}

unsigned g_existsDivisor = 1;

bool Exists(void*, const WChar* path) {
    unsigned sum = 0;
    for (int i = 0; path[i]; ++i)
        sum += path[i];
    return sum % g_existsDivisor == 0;
}

} // namespace

// Input: two bytes that split the units into text, argument and folder, then the units.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<WChar> units;
    for (size_t i = 2; i + 1 < size; i += 2)
        units.push_back(static_cast<WChar>(data[i] | (data[i + 1] << 8)));
    const size_t n = units.size();
    const size_t a = n ? data[0] * n / 256 : 0;
    const size_t b = a + (n - a) * data[1] / 256;
    std::vector<WChar> text(units.begin(), units.begin() + a);
    std::vector<WChar> argument(units.begin() + a, units.begin() + b);
    std::vector<WChar> folder(units.begin() + b, units.end());
    for (auto* v : {&text, &argument, &folder})
        v->push_back(0);
    const bool noArgument = data[1] == 0;
    g_existsDivisor = data[0] | 1u;

    std::unique_ptr<StartCommand> out(new StartCommand);
    const bool ok = BuildStartCommand(text.data(), noArgument ? nullptr : argument.data(),
                                      folder.data(), Exists, nullptr, out.get());
    const int app = Length(out->application, kStartCap);
    const int cmd = Length(out->commandLine, kStartCap);
    const int dir = Length(out->directory, kStartCap);
    Check(app < kStartCap && cmd < kStartCap && dir < kStartCap);
    if (ok)
        Check(cmd > 0 && (app == 0 || Exists(nullptr, out->application)));
    else
        Check(app == 0 && cmd == 0 && dir == 0);
    return 0;
}
