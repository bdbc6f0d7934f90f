// Every dialog, menu and string of the two programs exists in Japanese and in English (United
// States), and the two versions of a dialog or menu differ only in their texts and widths:
// Windows picks one by the user's interface language, so whatever one language lacks would be
// missing or look different for those users.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/menu_item_win_test.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

// Languages() returns exact language ids and the first test compares them as a set, so the
// sublanguage counts: the English id is 0x0409, and a resource stored as another kind of English
// or as neutral fails.
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Reads a resource from its start, refusing to step past its end.
class Reader {
  public:
    Reader(const BYTE* p, DWORD size) : base_(p), end_(p + size), p_(p) {}
    bool ok() const { return ok_; }
    bool done() const { return p_ >= end_; }
    // A read that does not fit returns zero, moves to the end and clears ok_, so a caller may read
    // a run of fields and ask ok() once afterwards.
    template <typename T> T Get() {
        T v{};
        if (end_ - p_ < static_cast<ptrdiff_t>(sizeof(T))) {
            ok_ = false;
            p_ = end_;
            return v;
        }
        // Copied rather than read through a cast pointer, since template fields often lie at
        // addresses that do not suit their type.
        memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return v;
    }
    std::wstring Str() {
        std::wstring s;
        // A failed read gives 0 too, so a string without its terminator ends with the data.
        for (WORD c = Get<WORD>(); ok_ && c; c = Get<WORD>())
            s += static_cast<wchar_t>(c);
        return s;
    }
    // A name or ordinal: "#n" for an ordinal.
    std::wstring SzOrOrd() {
        WORD first = Get<WORD>();
        // A first word of 0xFFFF means that one more word holds the number: FFFF 0080 becomes
        // "#128". A first word of 0 is an empty name, and nothing further is read.
        if (first == 0xFFFF) return L"#" + std::to_wstring(Get<WORD>());
        std::wstring s;
        for (WORD c = first; ok_ && c; c = Get<WORD>())
            s += static_cast<wchar_t>(c);
        return s;
    }
    void Skip(size_t n) {
        // A skip past the end stops at the end and clears ok_, just as a short read does.
        p_ = (static_cast<size_t>(end_ - p_) < n) ? (ok_ = false, end_) : p_ + n;
    }
    // Counted from the start of the resource, not from the address: at offset 18 it skips 2 bytes,
    // and at offset 20 the outer % 4 turns 4 into 0.
    void AlignDword() { Skip((4 - (p_ - base_) % 4) % 4); }

  private:
    const BYTE* base_;
    const BYTE* end_;
    const BYTE* p_;
    bool ok_ = true;
};

// Maps the program for its resources only, so none of its code runs. The destructor frees the
// mapping, and with it every pointer that Load() gave out; the object must therefore outlive them
// and must not be copied.
struct Module {
    HMODULE mod = nullptr;
    explicit Module(const wchar_t* name)
        : mod(LoadLibraryExW(BinPath(name).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Module() {
        if (mod) FreeLibrary(mod);
    }
};

std::wstring IdText(LPCWSTR name) {
    // A numeric id is a small number in place of a pointer and must not be read as a string: id
    // 101 becomes "101".
    return IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
}

// Every resource of a type: its id and the languages it exists in.
std::map<std::wstring, std::set<WORD>> Languages(HMODULE mod, LPCWSTR type) {
    std::map<std::wstring, std::set<WORD>> out;
    std::vector<std::wstring> names;
    EnumResourceNamesW(
        mod, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(IdText(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    // The names are gathered as strings first; the languages are then asked for name by name.
    for (const std::wstring& n : names) {
        std::set<WORD>& langs = out[n];
        // Turns the text of IdText() back into what the system expects: text that begins with a
        // digit becomes a number again, anything else is passed as a name.
        LPCWSTR name = (n[0] >= L'0' && n[0] <= L'9')
                           ? MAKEINTRESOURCEW(static_cast<WORD>(std::stoul(n)))
                           : n.c_str();
        EnumResourceLanguagesW(
            mod, type, name,
            [](HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR param) -> BOOL {
                reinterpret_cast<std::set<WORD>*>(param)->insert(lang);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&langs));
    }
    return out;
}

bool Load(HMODULE mod, LPCWSTR type, const std::wstring& id, WORD lang, const BYTE** data,
          DWORD* size) {
    // The id must be decimal text, as std::stoul throws on a name. The data belongs to the module
    // and is not freed by the caller.
    HRSRC r = FindResourceExW(mod, type, MAKEINTRESOURCEW(static_cast<WORD>(std::stoul(id))), lang);
    if (!r) return false;
    *data = static_cast<const BYTE*>(LockResource(LoadResource(mod, r)));
    *size = SizeofResource(mod, r);
    return *data != nullptr;
}

// What must be equal in both languages: everything but texts and widths. The texts are
// returned apart so that the test can check that none is left empty.
std::string DialogShape(const BYTE* data, DWORD size, std::vector<std::wstring>* texts) {
    Reader r(data, size);
    char line[160];
    std::string shape;
    // An extended template begins with the words 1 and FFFF. A classic one has no such mark and
    // begins with its style, so the reader starts again from the first byte in that case.
    bool ex = r.Get<WORD>() == 1 && r.Get<WORD>() == 0xFFFF;
    DWORD help = 0, exStyle, style;
    if (ex) {
        help = r.Get<DWORD>();
        // The extended form stores the extended style before the style, the classic form the other
        // way round; the same holds for the items below.
        exStyle = r.Get<DWORD>();
        style = r.Get<DWORD>();
    } else {
        r = Reader(data, size);
        style = r.Get<DWORD>();
        exStyle = r.Get<DWORD>();
    }
    WORD items = r.Get<WORD>();
    short x = r.Get<short>(), y = r.Get<short>();
    // Widths stay out of the shape but must still be read, or each later field would be taken from
    // the wrong place.
    r.Get<short>(); // width
    short cy = r.Get<short>();
    std::wstring menu = r.SzOrOrd(), cls = r.SzOrOrd();
    texts->push_back(r.Str());
    snprintf(line, sizeof line, "dialog help=%lx ex=%lx style=%lx items=%u at %d,%d cy=%d\n", help,
             exStyle, style, items, x, y, cy);
    shape += line;
    // The font fields are present only when the style asks for them. Weight, italic and character
    // set exist only in the extended form.
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        WORD points = r.Get<WORD>();
        WORD weight = ex ? r.Get<WORD>() : 0;
        WORD italicCharset = ex ? r.Get<WORD>() : 0;
        // The face is the language's own: a Japanese one for Japanese texts.
        texts->push_back(r.Str());
        snprintf(line, sizeof line, "font %u %u %x\n", points, weight, italicCharset);
        shape += line;
    }
    for (WORD i = 0; i < items && r.ok(); ++i) {
        // Each item begins at a multiple of 4 bytes, while the strings before it may end at any
        // even offset.
        r.AlignDword();
        DWORD iHelp = 0, iEx, iStyle;
        if (ex) {
            iHelp = r.Get<DWORD>();
            iEx = r.Get<DWORD>();
            iStyle = r.Get<DWORD>();
        } else {
            iStyle = r.Get<DWORD>();
            iEx = r.Get<DWORD>();
        }
        short ix = r.Get<short>(), iy = r.Get<short>();
        r.Get<short>(); // width
        short icy = r.Get<short>();
        // The id takes 4 bytes in the extended form and 2 in the classic one.
        DWORD id = ex ? r.Get<DWORD>() : r.Get<WORD>();
        std::wstring iCls = r.SzOrOrd();
        std::wstring title = r.SzOrOrd();
        // A number here refers to a resource such as an icon and is no text. If only one language
        // has a number at this place, the two text lists differ in length and the test fails.
        if (title.empty() || title[0] != L'#') texts->push_back(title);
        // The item's creation data: a byte count, then that many bytes.
        r.Skip(r.Get<WORD>());
        snprintf(line, sizeof line, "item %lu help=%lx ex=%lx style=%lx at %d,%d cy=%d class=", id,
                 iHelp, iEx, iStyle, ix, iy, icy);
        shape += line + std::string(iCls.begin(), iCls.end()) + "\n";
    }
    // Marks a template that ended too early, so that it cannot equal a complete one.
    if (!r.ok()) shape += "truncated\n";
    (void)menu;
    (void)cls;
    return shape;
}

// One level of a menu template (the extended form when `ex`), pop-ups recursively.
void MenuLevel(Reader& r, bool ex, int depth, std::string* shape,
               std::vector<std::wstring>* texts) {
    char line[96];
    // A level normally ends at the entry flagged as last; the end of the data also stops it.
    while (r.ok() && !r.done()) {
        bool popup, last;
        if (ex) {
            r.AlignDword();
            DWORD type = r.Get<DWORD>(), state = r.Get<DWORD>(), id = r.Get<DWORD>();
            WORD flags = r.Get<WORD>();
            texts->push_back(r.Str());
            popup = flags & 0x01;
            last = flags & 0x80;
            if (popup) {
                // Only a pop-up has a help id, after its text and aligned again.
                r.AlignDword();
                r.Get<DWORD>(); // help id
            }
            snprintf(line, sizeof line, "%d type=%lx state=%lx id=%lu flags=%x\n", depth, type,
                     state, id, flags);
        } else {
            WORD option = r.Get<WORD>();
            popup = option & MF_POPUP;
            last = option & MF_END;
            // A classic pop-up has no id field: reading one would swallow the first character of
            // its text.
            WORD id = popup ? 0 : r.Get<WORD>();
            texts->push_back(r.Str());
            snprintf(line, sizeof line, "%d option=%x id=%u\n", depth, option, id);
        }
        *shape += line;
        // The entries of a pop-up follow it directly, so they are read before the check for the
        // last entry; returning first would leave them to the level above. The shared reader comes
        // back standing at the next sibling.
        if (popup) MenuLevel(r, ex, depth + 1, shape, texts);
        if (last) return;
    }
}

std::string MenuShape(const BYTE* data, DWORD size, std::vector<std::wstring>* texts) {
    Reader r(data, size);
    std::string shape;
    WORD version = r.Get<WORD>();
    WORD offset = r.Get<WORD>();
    // The offset counts from the end of its own field: with 4, the first entry is at byte 8.
    if (version == 1) r.Skip(offset);
    MenuLevel(r, version == 1, 0, &shape, texts);
    if (!r.ok()) shape += "truncated\n";
    return shape;
}

// The ids of a string bundle that hold a text, and the texts.
std::map<int, std::wstring> Strings(const BYTE* data, DWORD size, int bundle) {
    Reader r(data, size);
    std::map<int, std::wstring> out;
    // A bundle is 16 strings, each a length and that many units without a terminator; unused ids
    // have length 0. Slot 3 of bundle 7 is string (7 - 1) * 16 + 3 = 99.
    for (int i = 0; i < 16 && r.ok(); ++i) {
        WORD len = r.Get<WORD>();
        std::wstring s;
        for (WORD k = 0; k < len; ++k)
            s += static_cast<wchar_t>(r.Get<WORD>());
        if (len) out[(bundle - 1) * 16 + i] = s;
    }
    return out;
}

class ResourceLanguages : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(ResourceLanguages, EveryTextInBothLanguagesWithTheSameShape) {
    Module m(GetParam());
    ASSERT_TRUE(m.mod);
    struct Kind {
        LPCWSTR type;
        const char* name;
        // Null for string bundles, which are compared by the ids in use instead.
        std::string (*shape)(const BYTE*, DWORD, std::vector<std::wstring>*);
    };
    const Kind kinds[] = {{RT_DIALOG, "dialog", DialogShape},
                          {RT_MENU, "menu", MenuShape},
                          {RT_STRING, "string bundle", nullptr}};
    const std::set<WORD> both = {kJapanese, kEnglish};
    for (const Kind& k : kinds) {
        for (const auto& [id, langs] : Languages(m.mod, k.type)) {
            std::string where = std::string(k.name) + " " + std::string(id.begin(), id.end());
            SCOPED_TRACE(where);
            // Fails on a surplus language as well as on a lacking one, and lets the test go on to
            // the next resource.
            EXPECT_EQ(langs, both);
            const BYTE *ja, *en;
            DWORD jaSize, enSize;
            if (!Load(m.mod, k.type, id, kJapanese, &ja, &jaSize) ||
                !Load(m.mod, k.type, id, kEnglish, &en, &enSize))
                continue;
            if (k.shape) {
                std::vector<std::wstring> jaTexts, enTexts;
                EXPECT_EQ(k.shape(ja, jaSize, &jaTexts), k.shape(en, enSize, &enTexts));
                // Must stop the test here: the loop below uses one index for both lists.
                ASSERT_EQ(jaTexts.size(), enTexts.size());
                for (size_t i = 0; i < jaTexts.size(); ++i)
                    EXPECT_EQ(jaTexts[i].empty(), enTexts[i].empty()) << "text " << i;
            } else {
                int bundle = std::stoi(id);
                std::map<int, std::wstring> jaStrings = Strings(ja, jaSize, bundle);
                std::map<int, std::wstring> enStrings = Strings(en, enSize, bundle);
                std::set<int> jaIds, enIds;
                for (const auto& [sid, s] : jaStrings)
                    jaIds.insert(sid);
                for (const auto& [sid, s] : enStrings)
                    enIds.insert(sid);
                // Only the ids are compared, since the texts are meant to differ.
                EXPECT_EQ(jaIds, enIds);
            }
        }
    }
}

std::string Narrow(const std::wstring& w) {
    // One UTF-16 unit needs at most 3 bytes in UTF-8, plus one byte for the terminator, which the
    // returned count includes and the resize drops. A failed conversion gives an empty string.
    std::string s(w.size() * 3 + 1, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), static_cast<int>(s.size()),
                                nullptr, nullptr);
    s.resize(n > 0 ? n - 1 : 0);
    return s;
}

// The access keys of one menu level and its pop-ups: each entry has one, and no two entries
// of a level share it (the key would then only move between them instead of choosing).
void CheckAccessKeys(HMENU menu, const std::string& where) {
    // Made anew for each level, so a pop-up may reuse a key of the menu it hangs from.
    std::map<wchar_t, std::wstring> seen;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MenuItemRead item;
        ASSERT_TRUE(ReadMenuItem(menu, i, &item)) << where;
        if (item.type & MFT_SEPARATOR) continue;
        if (item.submenu) CheckAccessKeys(item.submenu, where);
        const std::wstring& text = item.text;
        wchar_t key = 0;
        // A doubled & is a literal one and is stepped over whole: "Cut && &Paste" gives P. An & at
        // the very end marks nothing.
        for (const wchar_t* p = text.c_str(); *p && p[1]; ++p) {
            if (*p != L'&') continue;
            if (p[1] == L'&') {
                ++p;
                continue;
            }
            // Upper case, because Windows ignores case here: "&Save" and "&sort" clash.
            key = static_cast<wchar_t>(towupper(p[1]));
            break;
        }
        const std::string entry = where + " \"" + Narrow(text) + "\"";
        EXPECT_NE(key, 0) << entry << " has no access key";
        if (!key) continue;
        // On a clash emplace keeps the earlier entry, so the message can name both.
        EXPECT_TRUE(seen.emplace(key, text).second)
            << entry << " has the access key of \"" << Narrow(seen[key]) << "\"";
    }
}

// Every entry of every menu can be chosen by its own key, in both languages.
TEST_P(ResourceLanguages, EveryMenuEntryHasItsOwnAccessKey) {
    Module m(GetParam());
    ASSERT_TRUE(m.mod);
    for (const auto& [id, langs] : Languages(m.mod, RT_MENU)) {
        for (WORD lang : langs) {
            const BYTE* data;
            DWORD size;
            ASSERT_TRUE(Load(m.mod, RT_MENU, id, lang, &data, &size));
            // Builds a real menu from the template, in the chosen language whatever the user's own
            // is.
            HMENU bar = LoadMenuIndirectW(data);
            ASSERT_TRUE(bar);
            // The bar itself is never shown: its pop-ups are the menus.
            for (int i = 0; i < GetMenuItemCount(bar); ++i)
                if (HMENU popup = GetSubMenu(bar, i))
                    CheckAccessKeys(popup,
                                    "menu " + Narrow(id) + (lang == kJapanese ? " (ja)" : " (en)"));
            // Destroys the pop-ups along with the bar.
            DestroyMenu(bar);
        }
    }
}

// Both tests run once for each program listed here.
INSTANTIATE_TEST_SUITE_P(Programs, ResourceLanguages,
                         ::testing::Values(L"Kelo64.exe", L"KSetDlg64.exe"));

} // namespace
