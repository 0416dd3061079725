// The Atom feed: well-formed XML to a real parser whatever a name holds, newest first, each entry
// naming the tables it took and linking its game page, absolutely under the public address.
#include "board/feed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/temp_folder.h"

namespace {

BoardEntry first(int64_t id, const std::string& name, int32_t firsts, int64_t submitted)
{
    BoardEntry e;
    e.id = id;
    e.player_name = name;
    e.score = 900;
    e.floor = 40;
    e.combo = 7;
    e.ticks = 50 * 61;
    e.submitted = submitted;
    e.firsts = firsts;
    return e;
}

// What python3's XML parser reads of the feed: one line for the feed's id, then one for each entry
// (title | link | id | updated | author); empty when it cannot parse it.
std::string parsed(const std::string& xml)
{
    TempDir folder;
    const std::string file = folder.path() + "/feed.atom";
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(xml.c_str(), f);
    std::fclose(f);
    const std::string script =
        "import sys, xml.etree.ElementTree as T\n"
        "a = '{http://www.w3.org/2005/Atom}'\n"
        "r = T.parse(sys.argv[1]).getroot()\n"
        "print(r.find(a + 'id').text)\n"
        "for e in r.findall(a + 'entry'):\n"
        "    print(' | '.join([e.find(a + 'title').text, e.find(a + 'link').get('href'), e.find(a + 'id').text,\n"
        "                      e.find(a + 'updated').text, e.find(a + 'author/' + a + 'name').text]))\n";
    const std::string out = folder.path() + "/out.txt";
    FILE* p = std::fopen((folder.path() + "/read.py").c_str(), "w");
    std::fputs(script.c_str(), p);
    std::fclose(p);
    if (std::system(("python3 " + folder.path() + "/read.py " + file + " > " + out).c_str()) != 0)
        return "";
    return TempFolderTest::read_text(out);
}

TEST(Feed, ItParsesAsAtomWithTheEntriesNewestFirst)
{
    const std::vector<BoardEntry> firsts = {
        first(9, "<b>\"x'&</b>", 1 | 4, 1765600000),
        first(3, "Gorvin", 2, 1765500000),
        first(1, "Ann", 7, 1765400000),
    };
    const std::string expected =
        "https://board.example/feed.atom\n"
        "<b>\"x'&</b> takes first place by score and combo | https://board.example/games/9 | "
        "https://board.example/games/9 | 2025-12-13T04:26:40Z | <b>\"x'&</b>\n"
        "Gorvin takes first place by floor | https://board.example/games/3 | https://board.example/games/3 | "
        "2025-12-12T00:40:00Z | Gorvin\n"
        "Ann takes first place by score, floor and combo | https://board.example/games/1 | "
        "https://board.example/games/1 | 2025-12-10T20:53:20Z | Ann\n";
    const std::string xml = feed_atom(firsts, "https://board.example");
    EXPECT_EQ(parsed(xml), expected) << xml;
    EXPECT_EQ(xml.find("<b>"), std::string::npos);
}

TEST(Feed, WithoutAPublicAddressLinksAreRelativeAndIdsStillUnique)
{
    const std::string xml = feed_atom({first(5, "Ann", 1, 1765400000)}, "");
    EXPECT_EQ(parsed(xml), "urn:krestal-board:feed\nAnn takes first place by score | /games/5 | "
                           "urn:krestal-board:game:5 | 2025-12-10T20:53:20Z | Ann\n");
    EXPECT_EQ(parsed(feed_atom({}, "")), "urn:krestal-board:feed\n");
}

} // namespace
