// The site's pages: a name from a replay escaped in every place it lands (text, attributes, links,
// preview tags), every page valid HTML to tidy, the game page's video, facts and rank links, the
// previews' absolute links, the page links of long lists.
#include "board/site.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_folder.h"

namespace {

// HOSTILE holds each character HTML treats specially (both angle brackets, both quote kinds and
// the ampersand), so one name checks every escape at once.
const std::string HOSTILE = "<b>\"x'&</b>";
// HOSTILE_TEXT is how the pages must show HOSTILE: each special character as its entity, with the
// single quote as the numeric &#39;.
const std::string HOSTILE_TEXT = "&lt;b&gt;&quot;x&#39;&amp;&lt;/b&gt;";
// HOSTILE_PATH is the player link for HOSTILE, percent-encoded byte by byte; the slash of "</b>"
// becomes %2F, so it cannot split the path.
const std::string HOSTILE_PATH = "/players/%3Cb%3E%22x%27%26%3C%2Fb%3E";

// Builds an entry with fixed facts so pages can be checked against known text; the date carries
// markup of its own, which the escaping test also looks for.
BoardEntry entry(int64_t id, const std::string& name, int score)
{
    BoardEntry e;
    e.id = id;
    e.player_name = name;
    e.date = "<i>13 Dec</i>";
    e.score = score;
    e.floor = 40;
    e.combo = 7;
    // 50 * 95 ticks is what the game page prints as a length of 1:35, that is 95 seconds.
    e.ticks = 50 * 95;
    e.submitted = 1765600000;
    // Each table rank is set to the id, so rank links point to a predictable position.
    for (const BoardTableInfo& t : BOARD_TABLES)
        e.ranks[t.table] = id;
    return e;
}

// A rendered page, a label for failure messages, and whether the page must link the hostile name
// to its player page; the message page has no such link.
struct Page {
    const char* what;
    std::string html;
    bool links_player;
};

// Renders each page kind once with HOSTILE in it; the tests below rely on this order, taking index
// 0 as the home page and index 1 as the game page.
std::vector<Page> hostile_pages()
{
    // One list per table, indexed by the table constants; only the score table is filled and the
    // rest stay empty.
    std::vector<BoardEntry> tables[BOARD_TABLE_COUNT];
    tables[BOARD_SCORE] = {entry(7, HOSTILE, 900), entry(8, "Gorvin", 800)};
    // Page 1 of 1, so the table shows no page links.
    const SitePager one{1, 1, "/tables/score"};
    return {
        {"home", site_home(tables, {entry(8, "Gorvin", 800), entry(7, HOSTILE, 900)}, 2), true},
        {"game", site_game(entry(7, HOSTILE, 900), true, "https://board.example"), true},
        {"table", site_table(BOARD_TABLES[BOARD_SCORE], tables[BOARD_SCORE], one), true},
        {"player", site_player(HOSTILE, {entry(7, HOSTILE, 900)}, {1, 3, HOSTILE_PATH}), true},
        {"message", site_message(404, "No game " + HOSTILE + " here."), false},
    };
}

TEST(Site, ANameShowsAsTextWhereverItLands)
{
    for (const Page& p : hostile_pages()) {
        // A raw "<b>" would mean the name reached the page unescaped; "<i>" checks the date the
        // same way.
        EXPECT_EQ(p.html.find("<b>"), std::string::npos) << p.what;
        EXPECT_EQ(p.html.find("<i>"), std::string::npos) << p.what;
        // This pair can only appear if the quotes were left raw, where they could close an
        // attribute.
        EXPECT_EQ(p.html.find("\"x'"), std::string::npos) << p.what;
        EXPECT_NE(p.html.find(HOSTILE_TEXT), std::string::npos) << p.what;
        if (p.links_player) {
            // The link must carry the encoded path in its href and the escaped name as its text.
            EXPECT_NE(p.html.find("<a href=\"" + HOSTILE_PATH + "\">" + HOSTILE_TEXT + "</a>"), std::string::npos)
                << p.what;
        }
    }
    // Only the game page is built with a public address, and its preview tags repeat the name
    // inside attribute values.
    const std::string game = hostile_pages()[1].html;
    for (const char* tag : {"property=\"og:title\"", "property=\"og:description\"", "name=\"twitter:title\"",
                            "name=\"twitter:description\""}) {
        const std::size_t at = game.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        // Cuts from the tag to the end of its line, so the name must be found in that same meta
        // tag, not elsewhere on the page.
        const std::string line = game.substr(at, game.find('\n', at) - at);
        EXPECT_NE(line.find(HOSTILE_TEXT), std::string::npos) << line;
    }
    EXPECT_NE(game.find("<title>The game of " + HOSTILE_TEXT + " · "), std::string::npos);
    // On the home page the top game's poster carries the name in its alt attribute.
    EXPECT_NE(hostile_pages()[0].html.find("alt=\"The game of " + HOSTILE_TEXT + "\""), std::string::npos);
}

// tidy exits with 2 on errors, 1 on warnings only.
TEST(Site, EveryPageIsValidHtml)
{
    TempDir folder;
    for (const Page& p : hostile_pages()) {
        const std::string file = folder.path() + "/" + p.what + ".html";
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(p.html.c_str(), f);
        std::fclose(f);
        // tidy's messages go to a text file beside the page, so a failure can print them.
        const int status = std::system(("tidy -q -e " + file + " 2>" + file + ".txt").c_str());
        // system returns a wait status; WEXITSTATUS only means something when tidy exited
        // normally.
        ASSERT_TRUE(WIFEXITED(status)) << p.what;
        // Only zero passes, so a page with warnings alone fails too.
        EXPECT_EQ(WEXITSTATUS(status), 0) << p.what << ":\n" << TempFolderTest::read_text(file + ".txt");
    }
}

TEST(Site, TheGamePageShowsItsVideoFactsRanksAndFiles)
{
    BoardEntry e = entry(7, "Gorvin", 900);
    // The expected links fit 50 rows a page: rank 51 goes to page (51 - 1) / 50 + 1 = 2, and rank
    // 150 to page 3.
    e.ranks[BOARD_SCORE] = 51;
    e.ranks[BOARD_FLOOR] = 1;
    e.ranks[BOARD_COMBO] = 150;
    // With an empty public address, og:url stays the relative "/games/7".
    const std::string html = site_game(e, false, "");
    const char* parts[] = {
        "<video controls preload=\"metadata\" width=\"640\" height=\"480\" poster=\"/api/replays/7.png\">",
        "<source src=\"/api/replays/7.mp4\" type=\"video/mp4\">",
        "<dt>Score</dt><dd>900</dd>",
        "<dt>Floor</dt><dd>40</dd>",
        "<dt>Best combo</dt><dd>7</dd>",
        "<dt>Length</dt><dd>1:35</dd>",
        "<dt>Sent</dt><dd>2025-12-13 04:26 UTC</dd>",
        "<dt>ReJump</dt><dd>off</dd>",
        "<a href=\"/tables/score?page=2#g7\">#51</a>",
        "<a href=\"/tables/floor?page=1#g7\">#1</a>",
        "<a href=\"/tables/combo?page=3#g7\">#150</a>",
        "href=\"/api/replays/7.krp\"",
        "href=\"/api/replays/7.gif\"",
        "<meta property=\"og:url\" content=\"/games/7\">",
    };
    for (const char* part : parts)
        EXPECT_NE(html.find(part), std::string::npos) << part;
    // The second argument turns the ReJump fact from off to on.
    EXPECT_NE(site_game(e, true, "").find("<dt>ReJump</dt><dd>on</dd>"), std::string::npos);
}

TEST(Site, PreviewTagsLinkAbsolutelyUnderThePublicAddress)
{
    // With a public address, each preview link is that address joined to the site path.
    const std::string html = site_game(entry(7, "Gorvin", 900), false, "https://board.example");
    const char* tags[] = {
        "<meta property=\"og:url\" content=\"https://board.example/games/7\">",
        "<meta property=\"og:image\" content=\"https://board.example/api/replays/7.png\">",
        "<meta property=\"og:video\" content=\"https://board.example/api/replays/7.mp4\">",
        "<meta property=\"og:video:type\" content=\"video/mp4\">",
        "<meta property=\"og:video:width\" content=\"640\">",
        "<meta property=\"og:video:height\" content=\"480\">",
        "<meta name=\"twitter:card\" content=\"summary_large_image\">",
        "<meta name=\"twitter:image\" content=\"https://board.example/api/replays/7.png\">",
        "<meta property=\"og:title\" content=\"Krestal: Gorvin reached floor 40\">",
    };
    for (const char* tag : tags)
        EXPECT_NE(html.find(tag), std::string::npos) << tag;
}

TEST(Site, LongListsLinkTheirPages)
{
    struct Case {
        SitePager pager;
        std::vector<std::string> shown; // in this order
        std::vector<std::string> absent;
    };
    // 1 of 1 has no page block; 1 of 2 shows itself as a plain span, with no Previous; 6 of 10
    // shows the first and last pages and 3 to 9 but not 2; a player list keeps its encoded path.
    const Case cases[] = {
        {{1, 1, "/tables/floor"}, {}, {"class=\"pages\"", "?page="}},
        {{1, 2, "/tables/floor"}, {"<span>1</span>", "?page=2\">2<", "?page=2\">Next<"}, {"Previous"}},
        {{6, 10, "/tables/floor"},
         {"?page=5\">Previous<", "?page=1\">1<", "?page=3\">3<", "<span>6</span>", "?page=9\">9<", "?page=10\">10<",
          "?page=7\">Next<"},
         {"?page=2\">"}},
        {{3, 3, "/players/a%20b"}, {"href=\"/players/a%20b?page=2\">Previous<"}, {"Next"}},
    };
    for (const Case& c : cases) {
        // rfind(prefix, 0) == 0 is a starts-with test that routes player paths to site_player.
        const std::string html = c.pager.path.rfind("/players/", 0) == 0
                                     ? site_player("a b", {}, c.pager)
                                     : site_table(BOARD_TABLES[BOARD_FLOOR], {entry(1, "a", 1)}, c.pager);
        // at carries over, so each shown string must come after the one before; once a search
        // fails, at is npos and later ones fail too.
        std::size_t at = 0;
        for (const std::string& s : c.shown) {
            at = html.find(s, at);
            EXPECT_NE(at, std::string::npos) << c.pager.page << "/" << c.pager.pages << ": " << s;
        }
        for (const std::string& s : c.absent)
            EXPECT_EQ(html.find(s), std::string::npos) << c.pager.page << "/" << c.pager.pages << ": " << s;
    }
}

TEST(Site, TheFrontPageShowsEachTopGamesPosterAndTheLatestGames)
{
    std::vector<BoardEntry> tables[BOARD_TABLE_COUNT];
    // Both entries reach floor 40, yet entry 4 is listed first, so the list order decides the top
    // game whatever the scores.
    tables[BOARD_FLOOR] = {entry(4, "Gorvin", 10), entry(2, "Ann", 20)};
    const std::string html = site_home(tables, {entry(9, "Newest", 5)}, 3);
    EXPECT_NE(html.find("<a href=\"/games/4\"><img class=\"poster\" src=\"/api/replays/4.png\""), std::string::npos);
    EXPECT_EQ(html.find("/api/replays/2.png"), std::string::npos) << "only the top game's poster";
    EXPECT_NE(html.find("<h2>Latest games</h2>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"/games/9\">"), std::string::npos);
    std::size_t empty = 0;
    // Searching from at + 1 keeps the same match from being counted again.
    for (std::size_t at = html.find("No games yet."); at != std::string::npos; at = html.find("No games yet.", at + 1))
        empty++;
    // Each empty table shows the notice once; with only the floor table filled, two are expected.
    EXPECT_EQ(empty, 2u);
    EXPECT_NE(html.find("3 games on the board"), std::string::npos);
}

TEST(Site, OnlyNamesAnEntryCanHaveAreLookedUp)
{
    struct Case {
        std::string name;
        bool possible;
    };
    const Case cases[] = {
        {"Gorvin", true},
        {"Jos\xc3\xa9", true},
        {std::string(62, 'a'), true},
        {"", false},
        {std::string(65, 'a'), false},
        {"Jos\xe9", false},      // Latin-1, not UTF-8
        {"a\xc3", false},        // cut short
        {"\xc3\xa9\x80", false}, // a stray continuation byte
        {"\xf8\x88\x80\x80", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(site_name_possible(c.name), c.possible) << c.name;
}

} // namespace
