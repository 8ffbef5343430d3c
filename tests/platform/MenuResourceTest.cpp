// The language resource file's menus in their text form.
#include "platform/MenuResource.h"

#include <gtest/gtest.h>

TEST(MenuResource, TextForms)
{
    std::vector<MenuItem> items;
    ASSERT_TRUE(ParseMenuText("# c\nPOPUP\tA\n\t1\tOne\n\tSEPARATOR\n\tPOPUP\tB\n\t\t2\tTwo\n\t3\tThree\n", &items));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].items.size(), 4u);
    EXPECT_EQ(items[0].items[0].id, 1u);
    EXPECT_TRUE(items[0].items[1].separator);
    EXPECT_EQ(items[0].items[2].items[0].text, QStringLiteral("Two"));
    EXPECT_EQ(items[0].items[3].id, 3u);
    for (const char* bad : {"", "\t1\tdeeper than any popup\n", "x\ttext\n", "0\tzero\n", "5\n", "POPUP\tEmpty\n"})
        EXPECT_FALSE(ParseMenuText(bad, &items)) << bad;
}
