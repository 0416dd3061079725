// One byte range of a file as the board answers it: a part within the file, the file whole for what is
// no plain single range, nothing for a range past the end; the Content-Range ends at the file's end.
#include "board/byte_range.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteRange, EachHeaderGetsItsAnswer)
{
    constexpr uint64_t SIZE = 1000;
    struct Case {
        const char* header;
        ByteRangeAnswer answer;
        const char* content_range; // for a part or none
    };
    const Case cases[] = {
        {"", BYTE_RANGE_WHOLE, ""},
        {"bytes=0-9", BYTE_RANGE_PART, "bytes 0-9/1000"},
        {"bytes=990-", BYTE_RANGE_PART, "bytes 990-999/1000"},
        {"bytes=999-999", BYTE_RANGE_PART, "bytes 999-999/1000"},
        {"bytes=995-2000", BYTE_RANGE_PART, "bytes 995-999/1000"}, // ends at the end, not past it
        {"bytes=-5", BYTE_RANGE_PART, "bytes 995-999/1000"},
        {"bytes=-5000", BYTE_RANGE_PART, "bytes 0-999/1000"},
        {"bytes=1000-", BYTE_RANGE_NONE, "bytes */1000"},
        {"bytes=5000-6000", BYTE_RANGE_NONE, "bytes */1000"},
        {"bytes=-0", BYTE_RANGE_NONE, "bytes */1000"},
        {"bytes=0-1,5-6", BYTE_RANGE_WHOLE, ""},
        {"bytes=9-5", BYTE_RANGE_WHOLE, ""},
        {"bytes=x-5", BYTE_RANGE_WHOLE, ""},
        {"bytes=5", BYTE_RANGE_WHOLE, ""},
        {"bytes=-", BYTE_RANGE_WHOLE, ""},
        {"bytes= 0-5", BYTE_RANGE_WHOLE, ""},
        {"items=0-5", BYTE_RANGE_WHOLE, ""},
        {"bytes=99999999999999999999999-", BYTE_RANGE_WHOLE, ""}, // over 64 bits
        {"bytes=0-99999999999999999999999", BYTE_RANGE_WHOLE, ""},
    };
    for (const Case& c : cases) {
        const ByteRange r = byte_range_parse(c.header, SIZE);
        EXPECT_EQ(r.answer, c.answer) << c.header;
        if (r.answer != BYTE_RANGE_WHOLE) {
            EXPECT_EQ(byte_range_header(r, SIZE), c.content_range) << c.header;
        }
    }
    EXPECT_EQ(byte_range_parse("bytes=-5", 0).answer, BYTE_RANGE_NONE);
    EXPECT_EQ(byte_range_parse("bytes=0-", 0).answer, BYTE_RANGE_NONE);
}

} // namespace
