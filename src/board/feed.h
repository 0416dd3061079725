#pragma once
// The board's Atom feed: the games that took a first place in a table when they were accepted.
#include <string>
#include <vector>

#include "board/entry.h"

constexpr int FEED_ENTRIES = 50; // the newest first places the feed holds

// The feed of `firsts` (newest first, each with its firsts bits), linking their game pages under
// `public_url` ("https://host", no '/' at the end; empty: relative links).
std::string feed_atom(const std::vector<BoardEntry>& firsts, const std::string& public_url);
