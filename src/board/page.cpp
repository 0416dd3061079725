// The web page, written out as text.
#include "board/page.h"

#include <cstdio>

namespace {

struct Escape {
    char c;
    const char* reference;
};
constexpr Escape ESCAPES[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};

constexpr char PAGE_HEAD[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Krestal leaderboard</title>
<style>
body { margin: 0; padding: 1.5em; background: #1b1530; color: #f4eede; font-family: sans-serif; }
h1 { margin: 0 0 0.2em; color: #ffd45e; letter-spacing: 0.05em; }
p.note { margin: 0 0 1.2em; color: #b9b0d0; }
.tables { display: flex; flex-wrap: wrap; gap: 1.2em; }
section { flex: 1 1 18em; background: #2a2148; border-radius: 8px; padding: 0.8em 1em; }
h2 { margin: 0 0 0.5em; font-size: 1.15em; color: #8fe0ff; }
table { width: 100%; border-collapse: collapse; }
th, td { padding: 0.25em 0.4em; text-align: left; }
th { color: #b9b0d0; font-weight: normal; border-bottom: 1px solid #4a3f70; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
td.name { max-width: 12em; overflow-wrap: anywhere; }
td.links { white-space: nowrap; }
tr:nth-child(even) td { background: #312757; }
a { color: #ffd45e; }
p.empty { color: #b9b0d0; }
</style>
</head>
<body>
<h1>Krestal leaderboard</h1>
)";

std::string number(long long v) { return std::to_string(v); }

std::string row_html(const BoardEntry& e, BoardTable table)
{
    const std::string id = number(e.id);
    return "<tr><td class=\"num\">" + number(e.ranks[table]) + "</td><td class=\"name\">" + page_escape(e.player_name) +
           "</td><td class=\"num\">" + number(entry_value(e, table)) +
           "</td><td class=\"links\"><a href=\"/api/replays/" + id + ".krp\">replay</a> <a href=\"/api/replays/" + id +
           ".gif\">GIF</a></td></tr>\n";
}

std::string section_html(const BoardTableInfo& info, const std::vector<BoardEntry>& rows)
{
    std::string html = "<section>\n<h2>" + std::string(info.caption) + "</h2>\n";
    if (rows.empty())
        return html + "<p class=\"empty\">No games yet.</p>\n</section>\n";
    std::string heading = info.name;
    heading[0] = char(heading[0] - 'a' + 'A');
    html += "<table>\n<tr><th>#</th><th>Player</th><th>" + heading + "</th><th></th></tr>\n";
    for (const BoardEntry& e : rows)
        html += row_html(e, info.table);
    return html + "</table>\n</section>\n";
}

} // namespace

std::string page_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char* reference = nullptr;
        for (const Escape& e : ESCAPES)
            if (e.c == c)
                reference = e.reference;
        if (reference)
            out += reference;
        else
            out += c;
    }
    return out;
}

std::string page_html(const std::vector<BoardEntry> (&tables)[BOARD_TABLE_COUNT], long long total)
{
    std::string html = PAGE_HEAD;
    html += "<p class=\"note\">" + number(total) + (total == 1 ? " game" : " games") +
            " on the board, each one played again by the server before it counted.</p>\n<div class=\"tables\">\n";
    for (const BoardTableInfo& info : BOARD_TABLES)
        html += section_html(info, tables[info.table]);
    return html + "</div>\n</body>\n</html>\n";
}
