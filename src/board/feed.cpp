// The Atom feed, written out as XML text.
#include "board/feed.h"

#include "board/page.h"

namespace {

// "first by score and floor": the tables the entry took first place in.
std::string tables_taken(const BoardEntry& e)
{
    std::string names;
    // Counts the tables whose first-place bit is set, so the join below knows when it reaches the
    // last name. For firsts 0b101, left starts at 2 and the result is "score and combo"; with all
    // three bits set it is "score, floor and combo".
    int left = 0;
    for (const BoardTableInfo& t : BOARD_TABLES)
        left += (e.firsts >> t.table) & 1;
    for (const BoardTableInfo& t : BOARD_TABLES) {
        if (!((e.firsts >> t.table) & 1))
            continue;
        left--;
        names += std::string(names.empty() ? "" : left == 0 ? " and " : ", ") + t.name;
    }
    return names;
}

std::string feed_entry(const BoardEntry& e, const std::string& base)
{
    const std::string link = base + "/games/" + std::to_string(e.id);
    const std::string title = e.player_name + " takes first place by " + tables_taken(e);
    const std::string summary = "Score " + std::to_string(e.score) + ", floor " + std::to_string(e.floor) +
                                ", best combo " + std::to_string(e.combo) + ", in " + page_length(e.ticks) + ".";
    // The entry's id is its game page link when a public URL is given, otherwise a URN built from
    // the game id, so the id is never a relative link.
    return "<entry>\n<title>" + page_escape(title) + "</title>\n<link rel=\"alternate\" type=\"text/html\" href=\"" +
           page_escape(link) + "\"/>\n<id>" +
           page_escape(base.empty() ? "urn:krestal-board:game:" + std::to_string(e.id) : link) + "</id>\n<updated>" +
           page_time(e.submitted, true) + "</updated>\n<author><name>" + page_escape(e.player_name) +
           "</name></author>\n<summary>" + page_escape(summary) + "</summary>\n</entry>\n";
}

} // namespace

std::string feed_atom(const std::vector<BoardEntry>& firsts, const std::string& public_url)
{
    // Because firsts are newest first, the front entry's submission time is the feed's update
    // time; an empty feed uses Unix time 0.
    const std::string updated = page_time(firsts.empty() ? 0 : firsts.front().submitted, true);
    // The feed id follows the same rule as each entry's id: the feed's own URL, or a fixed URN
    // when no public URL is set.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                      "<title>Krestal leaderboard: new first places</title>\n<link rel=\"self\" href=\"" +
                      page_escape(public_url) + "/feed.atom\"/>\n<link rel=\"alternate\" type=\"text/html\" href=\"" +
                      page_escape(public_url) + "/\"/>\n<id>" +
                      page_escape(public_url.empty() ? "urn:krestal-board:feed" : public_url + "/feed.atom") +
                      "</id>\n<updated>" + updated + "</updated>\n";
    for (const BoardEntry& e : firsts)
        xml += feed_entry(e, public_url);
    return xml + "</feed>\n";
}
