// The site's pages, written out as text.
#include "board/site.h"

#include <algorithm>

#include "board/media.h"
#include "board/page.h"
#include "core/bytes.h"
#include "core/replay_codec.h"

// The stylesheet every page links, served as /site.css. SITE_CSP admits styles only from the site
// itself, so the pages carry no style attributes and all looks live here. The tr:target rule
// highlights the row whose id matches the #g fragment that rank_link puts in its links.
const char SITE_STYLE[] =
    R"(body { margin: 0; background: #1b1530; color: #f4eede; font-family: sans-serif; line-height: 1.4; }
nav { display: flex; flex-wrap: wrap; gap: 1.2em; padding: 0.7em 1.5em; background: #120e22; border-bottom: 3px solid #ffd45e; }
nav a { color: #8fe0ff; text-decoration: none; font-weight: bold; }
nav a:first-child { color: #ffd45e; letter-spacing: 0.05em; }
main { padding: 1.2em 1.5em 2em; max-width: 80em; }
h1 { margin: 0 0 0.4em; color: #ffd45e; letter-spacing: 0.04em; overflow-wrap: anywhere; }
h2 { margin: 0 0 0.5em; font-size: 1.15em; color: #8fe0ff; }
p.note, p.empty { color: #b9b0d0; }
.tables { display: flex; flex-wrap: wrap; gap: 1.2em; margin-bottom: 1.2em; }
section { flex: 1 1 18em; background: #2a2148; border-radius: 8px; padding: 0.8em 1em; }
img.poster { display: block; width: 100%; max-width: 320px; height: auto; margin: 0 auto 0.6em;
  border-radius: 6px; border: 2px solid #4a3f70; background: #120e22; }
table { width: 100%; border-collapse: collapse; }
main > table { max-width: 60em; }
th, td { padding: 0.25em 0.4em; text-align: left; }
th { color: #b9b0d0; font-weight: normal; border-bottom: 1px solid #4a3f70; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
td.name { max-width: 14em; overflow-wrap: anywhere; }
td.links { white-space: nowrap; }
tr:nth-child(even) td { background: #312757; }
tr:target td { background: #5a3f10; }
a { color: #ffd45e; }
.game { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
video { width: 100%; max-width: 640px; height: auto; background: #000; border-radius: 6px; border: 2px solid #4a3f70; }
dl { display: grid; grid-template-columns: auto 1fr; gap: 0.3em 1em; margin: 0; background: #2a2148;
  border-radius: 8px; padding: 0.8em 1em; min-width: 16em; }
dt { color: #b9b0d0; }
dd { margin: 0; font-weight: bold; overflow-wrap: anywhere; }
nav.pages { background: none; border: 0; padding: 0.8em 0; gap: 0.6em; }
nav.pages a, nav.pages span { color: #ffd45e; font-weight: normal; padding: 0.1em 0.5em; border: 1px solid #4a3f70; border-radius: 4px; }
nav.pages span { color: #1b1530; background: #ffd45e; }
)";

namespace {

// Opens a right-aligned cell; used bare where the content is not a plain integer, as with
// page_length, and closed by hand.
constexpr char NUMBER[] = "<td class=\"num\">";

// Decimal digits from std::to_string, with no grouping; a negative value keeps its minus sign.
std::string number(long long v) { return std::to_string(v); }
std::string cell(long long v) { return NUMBER + number(v) + "</td>"; }

// Every file of an entry sits under its id with its own extension: id 42 and "gif" give
// "/api/replays/42.gif". The poster (png), video (mp4), replay (krp) and GIF links all come from
// here.
std::string media_path(int64_t id, const char* extension) { return "/api/replays/" + number(id) + "." + extension; }

std::string game_path(int64_t id) { return "/games/" + number(id); }

std::string player_link(const std::string& name)
{
    // The name is escaped twice, for two places: site_player_path URL-encodes it as a path
    // segment, and page_escape makes both that path and the shown text safe inside HTML.
    return "<a href=\"" + page_escape(site_player_path(name)) + "\">" + page_escape(name) + "</a>";
}

// The page of `table` that holds `rank`, at that row.
std::string rank_link(const BoardTableInfo& table, int64_t rank, int64_t id)
{
    // Pages hold SITE_PAGE_ROWS rows, so with 50 rows rank 50 is on page (49 / 50) + 1 = 1 and
    // rank 51 on page 2. The #g fragment matches the id that site_table gives each row, so the
    // browser scrolls to it.
    const int64_t page = (rank - 1) / SITE_PAGE_ROWS + 1;
    return "<a href=\"/tables/" + std::string(table.name) + "?page=" + number(page) + "#g" + number(id) + "\">#" +
           number(rank) + "</a>";
}

std::string capital(std::string word)
{
    // Turns a lowercase ASCII first letter into a capital by shifting it, as "score" becomes
    // "Score". The word must be non-empty and start with a lowercase letter; any other first byte
    // is shifted all the same.
    word[0] = char(word[0] - 'a' + 'A');
    return word;
}

std::string home_section(const BoardTableInfo& info, const std::vector<BoardEntry>& rows)
{
    // A single table's box on the front page: its caption, the poster of its first row, its rows
    // and a link to the whole table.
    std::string html = "<section>\n<h2>" + std::string(info.caption) + "</h2>\n";
    if (rows.empty())
        return html + "<p class=\"empty\">No games yet.</p>\n</section>\n";
    // The rows come best first, so the front row is the table's top game, and its poster stands
    // for the table.
    const BoardEntry& top = rows.front();
    // The width and height attributes reserve the poster's space before it loads; the stylesheet
    // then scales it to the box.
    html += "<a href=\"" + game_path(top.id) + "\"><img class=\"poster\" src=\"" + media_path(top.id, "png") +
            "\" width=\"320\" height=\"240\" alt=\"The game of " + page_escape(top.player_name) + "\"></a>\n";
    html += "<table>\n<tr><th>#</th><th>Player</th><th>" + capital(info.name) + "</th><th></th></tr>\n";
    // Each row shows its rank in this table and the value the table is ordered by, read through
    // entry_value.
    for (const BoardEntry& e : rows)
        html += "<tr>" + cell(e.ranks[info.table]) + "<td class=\"name\">" + player_link(e.player_name) + "</td>" +
                cell(entry_value(e, info.table)) + "<td class=\"links\"><a href=\"" + game_path(e.id) +
                "\">game</a> <a href=\"" + media_path(e.id, "krp") + "\">replay</a> <a href=\"" +
                media_path(e.id, "gif") + "\">GIF</a></td></tr>\n";
    return html + "</table>\n<p><a href=\"/tables/" + info.name + "\">The whole table</a></p>\n</section>\n";
}

// Rows of games with their numbers; with their ranks in every table when `ranked`.
std::string games_table(const std::vector<BoardEntry>& rows, bool ranked)
{
    std::string html = "<table>\n<tr><th>Player</th><th>Score</th><th>Floor</th><th>Combo</th><th>Length</th>";
    // Ranked rows, on a player's page, link each rank to its table; the unranked list of latest
    // games shows when each was sent.
    html += ranked ? "<th>Ranks (score, floor, combo)</th>" : "<th>Sent</th>";
    html += "<th></th></tr>\n";
    for (const BoardEntry& e : rows) {
        html += "<tr><td class=\"name\">" + player_link(e.player_name) + "</td>" + cell(e.score) + cell(e.floor) +
                cell(e.combo) + NUMBER + page_length(e.ticks) + "</td><td>";
        if (ranked)
            for (const BoardTableInfo& t : BOARD_TABLES)
                html += rank_link(t, e.ranks[t.table], e.id) + " ";
        else
            html += page_time(e.submitted);
        html += "</td><td><a href=\"" + game_path(e.id) + "\">game</a></td></tr>\n";
    }
    return html + "</table>\n";
}

// Previous, next and the numbered pages around this one, with the first and the last.
std::string pager_html(const SitePager& p)
{
    // A single page needs no pager, so nothing is written.
    if (p.pages <= 1)
        return "";
    auto link = [&p](int64_t page, const std::string& text) {
        // p.path is already URL-encoded and is HTML-escaped here for the attribute.
        return "<a href=\"" + page_escape(p.path) + "?page=" + number(page) + "\">" + text + "</a>\n";
    };
    std::string html = "<nav class=\"pages\">\n";
    if (p.page > 1)
        html += link(p.page - 1, "Previous");
    for (int64_t n = 1; n <= p.pages; n++) {
        // Pages 1 and the last always show; the others only within three of the current one. On
        // page 10 of 20 that gives 1, 7 to 13, and 20.
        if (n != 1 && n != p.pages && (n < p.page - 3 || n > p.page + 3))
            continue;
        // The current page is a span, not a link.
        html += n == p.page ? "<span>" + number(n) + "</span>\n" : link(n, number(n));
    }
    if (p.page < p.pages)
        html += link(p.page + 1, "Next");
    return html + "</nav>\n";
}

// The tags link previews read; `base` is the site's address or empty.
std::string preview_tags(const BoardEntry& e, const std::string& base)
{
    // Title and description are built raw and escaped once, where each is written into its meta
    // tag.
    const std::string title = "Krestal: " + e.player_name + " reached floor " + number(e.floor);
    const std::string description = e.player_name + " scored " + number(e.score) + " with a best combo of " +
                                    number(e.combo) + " in " + page_length(e.ticks) + ".";
    // With an empty base the preview URLs stay relative; with public_url set they become absolute.
    const std::string poster = base + media_path(e.id, "png");
    const std::string size[2] = {number(MEDIA_VIDEO_WIDTH), number(MEDIA_VIDEO_HEIGHT)};
    const std::pair<const char*, std::string> tags[] = {
        {"og:type", "video.other"},
        {"og:site_name", "Krestal leaderboard"},
        {"og:title", title},
        {"og:description", description},
        {"og:url", base + game_path(e.id)},
        {"og:image", poster},
        {"og:image:width", size[0]},
        {"og:image:height", size[1]},
        {"og:video", base + media_path(e.id, "mp4")},
        {"og:video:type", "video/mp4"},
        {"og:video:width", size[0]},
        {"og:video:height", size[1]},
        // A player card would need a page of its own that plays the video inside the other site's
        // frame; the large picture card shows the poster and links here.
        {"twitter:card", "summary_large_image"},
        {"twitter:title", title},
        {"twitter:description", description},
        {"twitter:image", poster},
    };
    std::string html = "<meta name=\"description\" content=\"" + page_escape(description) + "\">\n";
    for (const auto& [name, value] : tags)
        html += std::string("<meta ") + (name[0] == 'o' ? "property" : "name") + "=\"" + name + "\" content=\"" +
                page_escape(value) + "\">\n";
    return html;
}

std::string game_facts(const BoardEntry& e, bool rejump)
{
    std::string ranks;
    for (const BoardTableInfo& t : BOARD_TABLES)
        ranks += "<dt>Rank by " + std::string(t.name) + "</dt><dd>" + rank_link(t, e.ranks[t.table], e.id) + "</dd>\n";
    // The date comes from the replay and is escaped; the numbers are digits only.
    return "<dl>\n<dt>Player</dt><dd>" + player_link(e.player_name) + "</dd>\n<dt>Score</dt><dd>" + number(e.score) +
           "</dd>\n<dt>Floor</dt><dd>" + number(e.floor) + "</dd>\n<dt>Best combo</dt><dd>" + number(e.combo) +
           "</dd>\n<dt>Length</dt><dd>" + page_length(e.ticks) + "</dd>\n<dt>Played</dt><dd>" + page_escape(e.date) +
           "</dd>\n<dt>Sent</dt><dd>" + page_time(e.submitted) + "</dd>\n<dt>ReJump</dt><dd>" +
           (rejump ? "on" : "off") + "</dd>\n" + ranks + "</dl>\n";
}

// Each status other than 404 and 400, such as 409, 422 or 503, gets the title "Refused".
const char* status_title(int status) { return status == 404 ? "Not found" : status == 400 ? "Bad request" : "Refused"; }

// A UTF-8 continuation byte has the form 10xxxxxx.
bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

} // namespace

std::string site_home(const std::vector<BoardEntry> (&tables)[BOARD_TABLE_COUNT], const std::vector<BoardEntry>& latest,
                      long long total)
{
    // "1 game", but "0 games" and "2 games".
    std::string body = "<p class=\"note\">" + number(total) + (total == 1 ? " game" : " games") +
                       " on the board, each one played again by the server before it counted.</p>\n"
                       "<div class=\"tables\">\n";
    // tables is indexed by each table's own number, so the boxes follow the order of BOARD_TABLES.
    for (const BoardTableInfo& info : BOARD_TABLES)
        body += home_section(info, tables[info.table]);
    body += "</div>\n<section>\n<h2>Latest games</h2>\n";
    body += latest.empty() ? "<p class=\"empty\">No games yet.</p>\n" : games_table(latest, false);
    return page_frame("Krestal leaderboard", "", body + "</section>\n");
}

std::string site_game(const BoardEntry& e, bool rejump, const std::string& public_url)
{
    const std::string poster = media_path(e.id, "png");
    const std::string video = media_path(e.id, "mp4");
    // The link inside the video element shows only in browsers that cannot play it.
    std::string body = "<div class=\"game\">\n<video controls preload=\"metadata\" width=\"" +
                       number(MEDIA_VIDEO_WIDTH) + "\" height=\"" + number(MEDIA_VIDEO_HEIGHT) + "\" poster=\"" +
                       poster + "\">\n<source src=\"" + video + "\" type=\"video/mp4\">\n<a href=\"" + video +
                       "\">The game as a video</a>\n</video>\n" + game_facts(e, rejump) + "</div>\n";
    body += "<p>Download: <a href=\"" + media_path(e.id, "krp") + "\">the replay</a> · <a href=\"" + video +
            "\">the video</a> · <a href=\"" + media_path(e.id, "gif") + "\">the GIF</a></p>\n";
    // The player's name is escaped for the title here; preview_tags escapes its own values.
    return page_frame("The game of " + page_escape(e.player_name), preview_tags(e, public_url), body);
}

std::string site_table(const BoardTableInfo& table, const std::vector<BoardEntry>& rows, const SitePager& pager)
{
    // An empty page gets only the message, and the closing tag below is added only when a table
    // was opened.
    std::string body = rows.empty() ? "<p class=\"empty\">No games yet.</p>\n"
                                    : "<table>\n<tr><th>#</th><th>Player</th><th>" + capital(table.name) +
                                          "</th><th>Length</th><th>Sent</th><th></th></tr>\n";
    for (const BoardEntry& e : rows)
        body += "<tr id=\"g" + number(e.id) + "\">" + cell(e.ranks[table.table]) + "<td class=\"name\">" +
                player_link(e.player_name) + "</td>" + cell(entry_value(e, table.table)) + NUMBER +
                page_length(e.ticks) + "</td><td>" + page_time(e.submitted) + "</td><td><a href=\"" + game_path(e.id) +
                "\">game</a></td></tr>\n";
    // The page number joins the title only past page 1.
    return page_frame(std::string(table.caption) + (pager.page > 1 ? ", page " + number(pager.page) : ""), "",
                      body + (rows.empty() ? "" : "</table>\n") + pager_html(pager));
}

std::string site_player(const std::string& name, const std::vector<BoardEntry>& rows, const SitePager& pager)
{
    return page_frame("Games of " + page_escape(name), "", games_table(rows, true) + pager_html(pager));
}

std::string site_message(int status, const std::string& text)
{
    return page_frame(status_title(status), "",
                      "<p>" + page_escape(text) + "</p>\n<p><a href=\"/\">Back to the leaderboard</a></p>\n");
}

// Read from the header alone: the stored file was decoded whole when the board accepted it.
bool site_rejump(const Bytes& replay_file)
{
    // A file shorter than the header is read as ReJump off; otherwise any non-zero little-endian
    // 32-bit value at the flag's place means on.
    return replay_file.size() >= std::size_t(REPLAY_HEADER_SIZE) &&
           bytes_get_le32(replay_file.data() + REPLAY_AT_REJUMP) != 0;
}

// Names are stored as entry_text makes them: at most two UTF-8 bytes for each of the 31 the game keeps,
// no control character.
bool site_name_possible(const std::string& name)
{
    // Refused at once: empty, or longer than twice the bytes of the replay's name field.
    if (name.empty() || name.size() > 2 * sizeof(Replay::player_name))
        return false;
    for (std::size_t i = 0; i < name.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // more is the number of continuation bytes the lead byte announces; 9 marks a byte that is
        // refused: a control character (below 0x20, or 0x7f), a stray continuation byte, or 0xf8
        // and above. So 0x41 gives 0, 0xc3 gives 1, 0xe2 gives 2 and 0xf0 gives 3.
        const std::size_t more = c < 0x20 || c == 0x7f ? 9
                                 : c < 0x80            ? 0
                                 : (c >> 5) == 6       ? 1
                                 : (c >> 4) == 14      ? 2
                                 : (c >> 3) == 30      ? 3
                                                       : 9;
        // A sequence cut off by the end is refused: a lone 0xc3 at i = 0 in a one-byte name has 0
        // + 1 >= 1.
        if (more == 9 || (more > 0 && i + more >= name.size()))
            return false;
        for (std::size_t k = 1; k <= more; k++)
            if (!continuation(static_cast<unsigned char>(name[i + k])))
                return false;
        // Steps over the continuation bytes just checked.
        i += more;
    }
    return true;
}

// page_url_segment encodes the name, so names with '/' or spaces stay within one segment.
std::string site_player_path(const std::string& name) { return "/players/" + page_url_segment(name); }
