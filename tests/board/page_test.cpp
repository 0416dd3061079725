// The site's pieces: markup characters as references, names as URL path segments, lengths and times.
#include "board/page.h"

#include <gtest/gtest.h>

namespace {

TEST(Page, EscapeWritesEveryMarkupCharacterAsAReference)
{
    EXPECT_EQ(page_escape("<script>alert('x&y')</script>\""),
              "&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;&quot;");
    // Bytes outside the markup set, such as the two UTF-8 bytes of é, pass through unchanged.
    EXPECT_EQ(page_escape("Jos\xc3\xa9 9"), "Jos\xc3\xa9 9");
}

TEST(Page, NamesBecomeOnePathSegment)
{
    struct Case {
        std::string name;
        const char* segment;
    };
    // Only letters, digits and -._~ stay as they are; every other byte becomes %XX in upper-case
    // hex, so é's two bytes give %C3%A9 and ".." is kept as is.
    const Case cases[] = {
        {"Gorvin", "Gorvin"}, {"a b/c?d#e", "a%20b%2Fc%3Fd%23e"}, {"<b>\"x'&</b>", "%3Cb%3E%22x%27%26%3C%2Fb%3E"},
        {"..", ".."},         {"Jos\xc3\xa9%", "Jos%C3%A9%25"},   {"-._~+", "-._~%2B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_url_segment(c.name), c.segment) << c.name;
}

TEST(Page, LengthsAndTimesReadAsPeopleWriteThem)
{
    EXPECT_EQ(page_length(0), "0:00");
    // The count is fifty to a second, cut down: 49 is under one second, and 50 * 65 is 65 s,
    // "1:05".
    EXPECT_EQ(page_length(49), "0:00");
    EXPECT_EQ(page_length(50 * 65), "1:05");
    // Minutes never roll over into hours.
    EXPECT_EQ(page_length(50 * 3600), "60:00");
    EXPECT_EQ(page_time(1765600000), "2025-12-13 04:26 UTC");
    // The true flag adds the seconds and uses the T…Z form.
    EXPECT_EQ(page_time(1765600000, true), "2025-12-13T04:26:40Z");
}

} // namespace
