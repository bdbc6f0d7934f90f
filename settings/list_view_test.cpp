// The column lines of the list views.
#include "settings/list_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using WString = std::basic_string<WChar>;

TEST(ListColumns, TitleWidthAndFormat) {
    // The second, fourth and fifth lines reach the default width in different ways: an empty
    // field, a field without digits and no field at all.
    WString columns = KW("ボタン;120\n発動条件;;2\n変換後のキー;160\nx;wide\ny");
    ListColumn c[8];
    ASSERT_EQ(SplitListColumns(columns.data(), c, 8), 5);
    struct Want {
        const WChar* title;
        int width, format;
    } want[] = {{KW("ボタン"), 120, 0},
                {KW("発動条件"), 100, 2},
                {KW("変換後のキー"), 160, 0},
                {KW("x"), 100, 0},
                {KW("y"), 100, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(WString(c[i].title), want[i].title) << i;
        EXPECT_EQ(c[i].width, want[i].width) << i;
        EXPECT_EQ(c[i].format, want[i].format) << i;
    }
    // The array has room for eight, so it is max alone that must stop the split before "d;4".
    WString four = KW("a;1\nb;2\nc;3\nd;4");
    EXPECT_EQ(SplitListColumns(four.data(), c, 3), 3) << "page 4 shows the first three";
}

} // namespace
