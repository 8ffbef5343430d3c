// The language resource file's menus in their text form.
#include "platform/MenuResource.h"

#include <gtest/gtest.h>

TEST(MenuResource, TextForms)
{
    QList<MenuItem> items;
    // Fields are split by tabs, and a POPUP owns the lines up to its END. Popup A so gets five
    // children (One, separator, B, recent files, Three), while Two belongs to B.
    ASSERT_TRUE(ParseMenuText("# c\nPOPUP\tA\nITEM\t1\tOne\nSEPARATOR\nPOPUP\tB\nITEM\t2\tTwo\nEND\nRECENT\n"
                              "ITEM\t3\tThree\nEND\n",
                              &items));
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items[0].children.size(), 5);
    EXPECT_EQ(items[0].children[0].id, 1u);
    EXPECT_TRUE(items[0].children[1].IsSeparator());
    EXPECT_EQ(items[0].children[2].children[0].text, QStringLiteral("Two"));
    EXPECT_EQ(items[0].children[3].kind, MenuItem::RecentFiles);
    EXPECT_EQ(items[0].children[4].id, 3u);
    // Refused are an empty text, an item without its text, an unknown keyword, a zero or
    // non-numeric id, and a popup that is childless or left open.
    for (const char* bad : {"", "ITEM\t1\n", "x\ttext\n", "ITEM\t0\tzero\n", "ITEM\tx\tnot a number\n",
                            "POPUP\tEmpty\nEND\n", "POPUP\tOpen\nITEM\t1\tOne\n", "END\n"})
        EXPECT_FALSE(ParseMenuText(bad, &items)) << bad;
}
