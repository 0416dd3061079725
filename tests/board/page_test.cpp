// The page: every name shown as text, every row linking its files, empty tables said so.
#include "board/page.h"

#include <gtest/gtest.h>

namespace {

BoardEntry entry(int64_t id, const std::string& name, int score)
{
    BoardEntry e;
    e.id = id;
    e.player_name = name;
    e.score = score;
    e.ranks[BOARD_SCORE] = id;
    return e;
}

TEST(Page, EscapeWritesEveryMarkupCharacterAsAReference)
{
    EXPECT_EQ(page_escape("<script>alert('x&y')</script>\""),
              "&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;&quot;");
    EXPECT_EQ(page_escape("Jos\xc3\xa9 9"), "Jos\xc3\xa9 9");
}

TEST(Page, NamesShowAsTextAndRowsLinkTheirFiles)
{
    std::vector<BoardEntry> tables[BOARD_TABLE_COUNT];
    tables[BOARD_SCORE] = {entry(7, "<script>alert(1)</script>", 900),
                           entry(8, "\"><img src=x onerror=alert(1)>", 800)};
    const std::string html = page_html(tables, 2);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("href=\"/api/replays/7.krp\""), std::string::npos);
    EXPECT_NE(html.find("href=\"/api/replays/8.gif\""), std::string::npos);
    EXPECT_NE(html.find(">900<"), std::string::npos);
    // The two other tables are empty and say so; all three captions are there.
    for (const BoardTableInfo& t : BOARD_TABLES)
        EXPECT_NE(html.find(t.caption), std::string::npos) << t.caption;
    size_t empty = 0;
    for (size_t at = html.find("No games yet."); at != std::string::npos; at = html.find("No games yet.", at + 1))
        empty++;
    EXPECT_EQ(empty, 2u);
    EXPECT_NE(html.find("2 games on the board"), std::string::npos);
}

} // namespace
