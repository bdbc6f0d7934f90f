// Command lines as the settings file holds them (any text below its 64 KiB, as UTF-16) with an
// argument and the program folder, through BuildStartCommand: the result stays within its three
// buffers (an exact-size block, so ASan sees a unit written past them) and is terminated, and
// what the process would be started with is what the text meant: the command line, read again,
// names the application, which is the longest cut of the text at a blank that is an existing
// file (or is one with ".exe"), followed by the rest of the text and the argument; a quoted
// program stands as written. Which files exist follows from the input: a path exists when the
// sum of its units is divisible by the first byte made odd, and no path with a unit that no file
// name holds exists.
// fuzz-max-len: 131072 (a settings value below 64 KiB, two bytes a unit)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "main/program_start.h"
#include "tests/fuzz_input.h"

namespace {

int Length(const WChar* s, int cap) {
    int n = 0;
    while (n < cap && s[n])
        ++n;
    return n;
}

unsigned g_existsDivisor = 1;

bool Exists(void*, const WChar* path) {
    unsigned sum = 0;
    for (int i = 0; path[i]; ++i) {
        const WChar c = path[i];
        if (c < 32 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?')
            return false;
        sum += c;
    }
    return sum % g_existsDivisor == 0;
}

using Str = std::u16string;

bool IsBlank(WChar c) {
    return c == ' ' || c == '\t';
}

// The folder part of a path, with its last separator; empty when it has none or it is too long.
Str FolderOf(const Str& path) {
    const size_t last = path.find_last_of(u"\\/:");
    if (last == Str::npos || last + 1 >= kStartCap - 1) return Str();
    return path.substr(0, last + 1);
}

bool Exists(const Str& path) {
    return Exists(nullptr, path.c_str());
}

// What the start should be, from the meaning of the text alone; false: nothing to start.
bool Reference(const Str& raw, const WChar* argument, const Str& programDir, StartCommand* want) {
    const int cap = kStartCap - 1;
    size_t skip = 0;
    while (skip < raw.size() && IsBlank(raw[skip]))
        ++skip;
    const Str text = raw.substr(skip);
    if (text.empty()) return false;
    Str app, line, dir;
    if (text[0] == '"') {
        const size_t close = text.find('"', 1);
        dir = FolderOf(text.substr(1, close == Str::npos ? Str::npos : close - 1));
        line = text.substr(0, cap);
    } else {
        const size_t word = text.find_first_of(u" \t");
        const bool bare = text.substr(0, word).find_first_of(u"\\/:") == Str::npos;
        const Str folder = bare ? programDir : Str();
        size_t taken = 0;
        for (size_t cut = text.size() < kStartCap ? text.size() : kStartCap; cut > 0 && !taken;
             --cut) {
            if (IsBlank(text[cut - 1]) || (cut < text.size() && !IsBlank(text[cut]))) continue;
            const Str name = folder + text.substr(0, cut);
            if (static_cast<int>(name.size()) > cap) continue;
            const size_t nameAt = name.find_last_of(u"\\/:");
            const bool extension =
                name.find('.', nameAt == Str::npos ? 0 : nameAt + 1) != Str::npos;
            if (Exists(name))
                app = name;
            else if (!extension && static_cast<int>(name.size()) + 4 <= cap &&
                     Exists(name + u".exe"))
                app = name + u".exe";
            if (!app.empty()) taken = cut;
        }
        if (!taken || static_cast<int>(app.size() + 2 + text.size() - taken) > cap) return false;
        line = u"\"" + app + u"\"" + text.substr(taken);
        dir = FolderOf(app);
    }
    if (argument && *argument && static_cast<int>(line.size()) < cap - 1)
        line = (line + u" " + Str(argument)).substr(0, cap);
    for (auto [to, from] : {std::pair{want->application, &app}, std::pair{want->commandLine, &line},
                            std::pair{want->directory, &dir}}) {
        std::copy(from->begin(), from->end(), to);
        to[from->size()] = 0;
    }
    return true;
}

bool Same(const WChar* a, const WChar* b) {
    return Str(a) == Str(b);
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
    const WChar* arg = noArgument ? nullptr : argument.data();
    const bool ok = BuildStartCommand(text.data(), arg, folder.data(), Exists, nullptr, out.get());
    const int app = Length(out->application, kStartCap);
    const int cmd = Length(out->commandLine, kStartCap);
    const int dir = Length(out->directory, kStartCap);
    FuzzCheck(app < kStartCap && cmd < kStartCap && dir < kStartCap);
    if (ok)
        FuzzCheck(cmd > 0 && (app == 0 || Exists(nullptr, out->application)));
    else
        FuzzCheck(app == 0 && cmd == 0 && dir == 0);

    std::unique_ptr<StartCommand> want(new StartCommand{});
    FuzzCheck(ok == Reference(Str(text.data()), arg, Str(folder.data()), want.get()));
    if (!ok) return 0;
    FuzzCheck(Same(out->application, want->application) &&
              Same(out->commandLine, want->commandLine) && Same(out->directory, want->directory));
    // Read again as the started process reads its command line, the first word is the program.
    if (app) {
        const Str line(out->commandLine);
        FuzzCheck(line[0] == '"');
        const size_t close = line.find('"', 1);
        FuzzCheck(close != Str::npos && line.substr(1, close - 1) == Str(out->application));
        FuzzCheck(close + 1 == line.size() || IsBlank(line[close + 1]));
    }
    return 0;
}
