// The site's shared pieces, written out as text.
#include "board/page.h"

#include <cstdio>
#include <ctime>

namespace {

struct Escape {
    char c;
    const char* reference;
};
constexpr Escape ESCAPES[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};

constexpr char FRAME_TOP[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/site.css">
<link rel="alternate" type="application/atom+xml" title="New first places" href="/feed.atom">
)";

constexpr char FRAME_NAV[] =
    R"(<nav><a href="/">Leaderboard</a> <a href="/tables/score">Scores</a> <a href="/tables/floor">Floors</a> <a href="/tables/combo">Combos</a> <a href="/feed.atom">Feed</a></nav>
)";

} // namespace

std::string page_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char* reference = nullptr;
        // All five entries are checked for each byte. Bytes of multi-byte UTF-8 characters match
        // none and pass through unchanged. For example, "a<b" becomes "a&lt;b".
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

std::string page_url_segment(const std::string& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Reading the byte as unsigned keeps both hex indexes within 0..15 for bytes of 0x80 and
        // up. A space becomes "%20", and each byte of a UTF-8 character is encoded on its own.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '.' || u == '_' || u == '~';
        if (plain)
            out += c;
        else
            out += {'%', HEX[u >> 4], HEX[u & 15]};
    }
    return out;
}

std::string page_length(int64_t ticks)
{
    // At 50 ticks a second, integer division drops any partial second. For example, 3075 ticks is
    // 61 s, shown as "1:01".
    const int64_t seconds = ticks / 50;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
    return text;
}

std::string page_time(int64_t unix_time, bool iso)
{
    const std::time_t t = std::time_t(unix_time);
    std::tm utc{};
    // gmtime_r is the POSIX form that writes into the caller's struct.
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, iso ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

std::string page_frame(const std::string& title, const std::string& head, const std::string& body)
{
    const std::string site = "Krestal leaderboard";
    // When the title is the site's own name it appears once. Otherwise it is joined to the name,
    // as in "Scores · Krestal leaderboard".
    const std::string whole_title = title == site ? site : title + " · " + site;
    return FRAME_TOP + ("<title>" + whole_title + "</title>\n") + head + "</head>\n<body>\n" + FRAME_NAV +
           "<main>\n<h1>" + title + "</h1>\n" + body + "</main>\n</body>\n</html>\n";
}
