// The settings program's command line, as whatever starts it writes it: a program token, quoted
// or not, blanks, then any argument. The argument found is exactly the part after the token and
// the blanks, and the start request follows from it alone (one digit, or page 0).
// fuzz-max-len: 4096 (a command line of up to 32767 units is allowed; the argument decides by
// its first two units)
#include <cstdint>
#include <vector>

#include "settings/startup.h"
#include "tests/fuzz_input.h"

namespace {

using Units = std::vector<WChar>;

bool IsBlank(WChar c) {
    return c == ' ' || c == '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const uint8_t shape = in.U8();
    const bool quoted = shape & 1;
    Units program = in.String(300);
    Units argument = in.String(300);
    if ((shape & 2) && argument.size() > 1) // a digit request now and then
        argument[0] = static_cast<WChar>('0' + in.U8() % 10);
    if (shape & 4) argument.insert(argument.begin(), WChar('7'));

    // The program token as a shell writes it: no quote inside a quoted one, no blank nor quote
    // at the start of a bare one.
    Units line;
    if (quoted) {
        line.push_back('"');
        for (size_t i = 0; program[i]; ++i)
            if (program[i] != '"') line.push_back(program[i]);
        line.push_back('"');
    } else {
        for (size_t i = 0; program[i]; ++i)
            if (!IsBlank(program[i]) && program[i] != '"') line.push_back(program[i]);
        if (line.empty()) line.push_back('k');
    }
    const int blanks = (shape >> 3) % 4 + (quoted ? 0 : 1);
    for (int i = 0; i < blanks; ++i)
        line.push_back(shape & 0x40 ? '\t' : ' ');
    size_t skip = 0; // blanks that lead the argument belong to the separation
    while (argument[skip] && IsBlank(argument[skip]))
        ++skip;
    const size_t start = line.size() + skip;
    line.insert(line.end(), argument.begin(), argument.end());

    const WChar* a = CommandArgument(line.data());
    const bool endsAtToken = !quoted && blanks == 0;
    if (!endsAtToken) FuzzCheck(a == line.data() + start);

    const StartRequest r = ParseStartRequest(a);
    const bool digit = a[0] >= '0' && a[0] <= '9' && !a[1];
    FuzzCheck(r.debugDialog == (digit && a[0] == '7'));
    FuzzCheck(r.page >= 0 && r.page < kPageCount);
    if (digit && a[0] != '7')
        FuzzCheck(r.page == (a[0] - '0' < kPageCount ? a[0] - '0' : kPageCount - 1));
    if (!digit) FuzzCheck(r.page == 0);
    FuzzCheck(!CommandArgument(nullptr));
    const StartRequest none = ParseStartRequest(nullptr);
    FuzzCheck(!none.debugDialog && none.page == 0);
    return 0;
}
