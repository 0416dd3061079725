#pragma once
// The board's web page: the three tables side by side, each row linking its replay file and its GIF.
// Plain HTML and CSS, no script.
#include <string>
#include <vector>

#include "board/entry.h"

// `text` with &, <, >, " and ' written as character references, safe inside elements and quoted attributes.
std::string page_escape(const std::string& text);
// The whole page; tables[t] holds the best entries of BOARD_TABLES[t] with their ranks, `total` the
// number of entries on the board.
std::string page_html(const std::vector<BoardEntry> (&tables)[BOARD_TABLE_COUNT], long long total);
