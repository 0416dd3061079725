#pragma once
// The pieces every page of the board's site is made of: text made safe for HTML and URLs, numbers as
// people read them, and the frame around a page. Plain HTML and CSS, no script.
#include <cstdint>
#include <string>

// `text` with &, <, >, " and ' written as character references, safe inside elements and quoted
// attributes (and in XML).
std::string page_escape(const std::string& text);
// `text` as one segment of a URL path: every byte but letters, digits and -._~ as %XX.
std::string page_url_segment(const std::string& text);
// A game's length of `ticks` (50 a second) as m:ss.
std::string page_length(int64_t ticks);
// A Unix time as "YYYY-MM-DD HH:MM UTC"; as "YYYY-MM-DDTHH:MM:SSZ" when `iso` is set.
std::string page_time(int64_t unix_time, bool iso = false);
// The whole document: `title` (already escaped) in its title and heading, `head` (markup) added to its
// head, `body` (markup) under the heading.
std::string page_frame(const std::string& title, const std::string& head, const std::string& body);
