// The main program's resources as built into Kelo64.exe: dialog template 103, the string table
// and the two icons.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/e2e/menu_item_win_test.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The two flags map the file for resource lookup only: its entry point does not run and
        // its imports are not loaded.
        mod_ = LoadLibraryExW(BinPath(L"Kelo64.exe").c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(mod_);
    }
    void TearDown() override { FreeLibrary(mod_); }
    HMODULE mod_ = nullptr;
};

// Reads a DLGTEMPLATEEX header: style, size, caption and font.
struct DialogHeader {
    DWORD style;
    short cx, cy;
    WORD points;
    std::wstring caption, font;
    WORD items;
};

// Steps over one variable-length field: 0xFFFF plus one ordinal word, or a zero-terminated UTF-16
// string. An absent menu is a single 0 word, so the result is p + 1. For an ordinal, text stays
// untouched.
const WORD* SkipSzOrOrd(const WORD* p, std::wstring* text) {
    if (*p == 0xFFFF) return p + 2;
    std::wstring s;
    while (*p)
        s += static_cast<wchar_t>(*p++);
    if (text) *text = s;
    return p + 1;
}

// Both failure returns come before the first write, so out is unchanged on false. Strings are
// copied and outlive the mapping.
bool ReadDialog(HMODULE mod, int id, DialogHeader* out) {
    HRSRC r = FindResourceW(mod, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (!r) return false;
    const WORD* p = static_cast<const WORD*>(LockResource(LoadResource(mod, r)));
    if (!p || p[0] != 1 || p[1] != 0xFFFF) return false; // dlgVer 1, signature: DIALOGEX
    const BYTE* b = reinterpret_cast<const BYTE*>(p);
    // Version (2), signature (2), help id (4) and extended style (4) put the style at 12. The item
    // count follows at 16, x and y at 18 and 20, the size at 22 and 24, the menu field at 26.
    out->style = *reinterpret_cast<const DWORD*>(b + 12);
    out->items = *reinterpret_cast<const WORD*>(b + 16);
    out->cx = *reinterpret_cast<const short*>(b + 22);
    out->cy = *reinterpret_cast<const short*>(b + 24);
    const WORD* q = reinterpret_cast<const WORD*>(b + 26);
    q = SkipSzOrOrd(q, nullptr); // menu
    q = SkipSzOrOrd(q, nullptr); // class
    q = SkipSzOrOrd(q, &out->caption);
    // The font fields exist only if the style has DS_SETFONT (0x40), which the style expected of
    // dialog 103 contains.
    out->points = *q;
    q += 3; // point size, weight, italic + charset
    SkipSzOrOrd(q, &out->font);
    return true;
}

TEST_F(ResourcesTest, MainDialogTemplate) {
    DialogHeader d = {};
    ASSERT_TRUE(ReadDialog(mod_, 103, &d));
    EXPECT_EQ(d.style, 0x80C800C0u);
    // Width and height are in dialog units, not pixels.
    EXPECT_EQ(d.cx, 174);
    EXPECT_EQ(d.cy, 69);
    EXPECT_EQ(d.caption, L"Kelo について");
    EXPECT_EQ(d.font, L"ＭＳ Ｐゴシック");
    EXPECT_EQ(d.points, 9);
    EXPECT_EQ(d.items, 4);
}

TEST_F(ResourcesTest, StringTable) {
    struct Entry {
        UINT id;
        const wchar_t* text;
    };
    const Entry entries[] = {{3, L"DLLのバージョンが違います"},
                             {4, L"DLLの読み込みに失敗しました"},
                             {5, L"ボリューム"},
                             {6, L"ミュート"}};
    for (const Entry& e : entries) {
        wchar_t buf[128] = {};
        // LoadStringW returns the length copied, and 0 for a missing id.
        ASSERT_GT(LoadStringW(mod_, e.id, buf, 128), 0) << e.id;
        EXPECT_STREQ(buf, e.text) << e.id;
    }
}

TEST_F(ResourcesTest, IconsLoadAtSixteenPixels) {
    for (int id : {101, 102}) {
        HICON icon =
            static_cast<HICON>(LoadImageW(mod_, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        ASSERT_TRUE(icon) << id;
        ICONINFO ii = {};
        ASSERT_TRUE(GetIconInfo(icon, &ii));
        BITMAP bm = {};
        // A monochrome icon has no colour bitmap, and its mask is double height, so only the width
        // is compared. GetIconInfo hands out copies, which are deleted separately from the icon.
        GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 16) << id;
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_F(ResourcesTest, TrayMenuInItsOrder) {
    HMENU menu = LoadMenuW(mod_, MAKEINTRESOURCEW(105));
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_TRUE(popup);
    struct Item {
        UINT id; // 0: separator
        const wchar_t* text;
    };
    // The start-up and settings tests send 40003 and 40007 as commands, so those ids must agree
    // with them.
    const Item items[] = {{40004, L"機能一時停止(&W)"},
                          {0, nullptr},
                          {40008, L"ホイール個別有効(&M)"},
                          {40009, L"ウインドウ個別有効(&N)"},
                          {40007, L"マウスボタン変更(&B)"},
                          {40006, L"フックの無効化(&D)"},
                          {0, nullptr},
                          {40001, L"設定 (&P)..."},
                          {40005, L"個別設定(&H)..."},
                          {40010, L"マウスボタン設定 (&S)..."},
                          {40002, L"Keloについて(&A)..."},
                          {0, nullptr},
                          {40003, L"終了 (&X)"}};
    // Separators count too, giving 13. Checking this first catches extra items at the end, which
    // the loop would not visit.
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(std::size(items)));
    for (int i = 0; i < static_cast<int>(std::size(items)); ++i) {
        MenuItemRead item;
        ASSERT_TRUE(ReadMenuItem(popup, i, &item)) << i;
        // Separators have a null text, so they must not reach the string comparison.
        if (!items[i].id) {
            EXPECT_TRUE(item.type & MFT_SEPARATOR) << i;
            continue;
        }
        EXPECT_EQ(item.id, items[i].id) << i;
        EXPECT_STREQ(item.text.c_str(), items[i].text) << i;
    }
    // Destroying the menu also destroys its popup.
    DestroyMenu(menu);
}

TEST_F(ResourcesTest, PictureStripsHaveTheirCellLayout) {
    // Pairs of bitmap id and width in pixels; at height 16, 96 is 6 x 16 and 32 is 2 x 16.
    const int widths[][2] = {{111, 96}, {112, 32}, {113, 96}};
    for (const auto& w : widths) {
        // Size 0 without LR_DEFAULTSIZE keeps the stored dimensions, so the checks see the
        // resource unscaled.
        HBITMAP strip =
            static_cast<HBITMAP>(LoadImageW(mod_, MAKEINTRESOURCEW(w[0]), IMAGE_BITMAP, 0, 0, 0));
        ASSERT_TRUE(strip) << w[0];
        BITMAP bm = {};
        GetObjectW(strip, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, w[1]) << w[0];
        EXPECT_EQ(bm.bmHeight, 16) << w[0];
        DeleteObject(strip);
    }
}

} // namespace
