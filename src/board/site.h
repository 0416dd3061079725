#pragma once
// The board's site: the front page, a page for each game, each player and each table, and the pages
// that say a request was refused. Every name and text from a replay is escaped where it lands; the
// pages work without script.
#include <cstdint>
#include <string>
#include <vector>

#include "board/db.h"
#include "board/entry.h"

constexpr int SITE_PAGE_ROWS = 50;    // rows on a page of a table or of a player's games
constexpr int SITE_LATEST_GAMES = 10; // the newest games on the front page
constexpr int BOARD_PAGE_ROWS = 20;   // rows of each table on the front page
// The pages take the board's own stylesheet, pictures and videos, and nothing else.
constexpr char SITE_CSP[] = "default-src 'none'; style-src 'self'; img-src 'self'; media-src 'self'; "
                            "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
extern const char SITE_STYLE[]; // the stylesheet, served as /site.css

struct SitePager {
    int64_t page;     // 1-based
    int64_t pages;    // at least 1
    std::string path; // the page's path, URL-encoded; the links add ?page=N
};

// The front page: tables[t] the best of table t with their ranks, each table with the poster of its
// top game; `latest` the newest games; `total` the entries on the board.
std::string site_home(const std::vector<BoardEntry> (&tables)[BOARD_TABLE_COUNT], const std::vector<BoardEntry>& latest,
                      long long total);
// A game's page: its video with its poster, its numbers, its ranks (set in `e`) linked to the pages of
// the tables holding them, its files, and the tags link previews read. `public_url` ("https://host",
// no '/' at the end) makes their links absolute; empty, they stay relative.
std::string site_game(const BoardEntry& e, bool rejump, const std::string& public_url);
// A page of one table; the rows carry their ranks.
std::string site_table(const BoardTableInfo& table, const std::vector<BoardEntry>& rows, const SitePager& pager);
// A page of a player's games, best score first; the rows carry their ranks.
std::string site_player(const std::string& name, const std::vector<BoardEntry>& rows, const SitePager& pager);
// The page of a refused request: its status and `text` saying why.
std::string site_message(int status, const std::string& text);
// True when the replay file was played with ReJump on.
bool site_rejump(const Bytes& replay_file);
// False for a name no entry can have: not UTF-8, holding a control character, or longer than any stored name.
bool site_name_possible(const std::string& name);
// The path of a player's page.
std::string site_player_path(const std::string& name);
