// Paging through the help and leaving it.
#include <gtest/gtest.h>

#include "content/screens.h"
#include "ui/help.h"

namespace {

struct HelpCase {
    int page;
    uint16_t key;
    int nextPage;  // 0: back in the main menu
};

TEST(HelpKeys, PagesAndLeaving) {
    const HelpCase cases[] = {
        {1, 37, 2, },  // no previous page: the left arrow goes on
        {1, 13, 2}, {3, 65, 4}, {4, 37, 3}, {6, 0xFFFE, 7}, {6, 0xFFFF, 7},
        {7, 37, 6}, {7, 13, 0}, {7, 0xFFFE, 0},
        {1, 27, 0}, {4, 27, 0}, {7, 27, 0},
    };
    for (const auto& c : cases) {
        ScrHelp = true;
        ScrMainMenu = false;
        HelpPage = c.page;
        HelpKey(c.key);
        if (c.nextPage == 0) {
            EXPECT_FALSE(ScrHelp) << "page " << c.page << " key " << c.key;
            EXPECT_TRUE(ScrMainMenu) << "page " << c.page << " key " << c.key;
        } else {
            EXPECT_TRUE(ScrHelp) << "page " << c.page << " key " << c.key;
            EXPECT_FALSE(ScrMainMenu);
            EXPECT_EQ(HelpPage, c.nextPage) << "page " << c.page << " key " << c.key;
        }
    }
}

}  // namespace
