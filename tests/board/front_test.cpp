// The front's reading of a request as it arrives: when it is whole, and when its end is not certain.
#include "board/front.h"

#include <gtest/gtest.h>

namespace {

// Bodies over 100 bytes, whether given by length or by chunks, are handed on rather than read.
constexpr std::size_t MAX_BODY = 100;

// `length` is checked only for FRONT_WHOLE cases, where it must stop before any following bytes.
struct Case {
    const char* what;
    std::string bytes;
    FrontRequest expected;
    std::size_t length; // FRONT_WHOLE: the request's length
};

const std::string CHUNKED = "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";

// Worked lengths: "body by length" is 18 + 21 + 2 header bytes plus 3 body bytes, 44 in all, with
// "GET" left over. In "chunks", 3, then a (10, with its extension ignored), then 0 add 8 + 19 + 5
// = 32. "chunks over the limit" declares 0x60 (96) and then 0x10 (16), 112 in all, so it is handed
// on before the second chunk arrives.
const Case CASES[] = {
    {"head alone", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", FRONT_WHOLE, 27},
    {"head and the next request", "GET / HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n", FRONT_WHOLE, 18},
    {"head cut short", "GET / HTTP/1.1\r\nHost: x\r\n", FRONT_PARTIAL, 0},
    {"body by length", "POST /a HTTP/1.1\r\ncontent-length:  3 \r\n\r\nabcGET", FRONT_WHOLE, 44},
    {"body cut short", "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", FRONT_PARTIAL, 0},
    {"length over the limit", "POST /a HTTP/1.1\r\nContent-Length: 101\r\n\r\n", FRONT_HAND_ON, 0},
    {"length malformed", "POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n", FRONT_HAND_ON, 0},
    {"length over 64 bits", "POST /a HTTP/1.1\r\nContent-Length: 184467440737095516160\r\n\r\n", FRONT_HAND_ON, 0},
    {"two lengths", "POST /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx", FRONT_HAND_ON, 0},
    {"length and chunks", "POST /a HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", FRONT_HAND_ON,
     0},
    {"other encoding", "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", FRONT_HAND_ON, 0},
    {"chunks", CHUNKED + "3\r\nabc\r\na;x=y\r\n0123456789\r\n0\r\n\r\nnext", FRONT_WHOLE, CHUNKED.size() + 32},
    {"chunks with trailers", CHUNKED + "1\r\nz\r\n0\r\nT: v\r\n\r\n", FRONT_WHOLE, CHUNKED.size() + 17},
    {"chunks cut short", CHUNKED + "3\r\nab", FRONT_PARTIAL, 0},
    {"chunks over the limit", CHUNKED + "60\r\n" + std::string(0x60, 'x') + "\r\n10\r\n", FRONT_HAND_ON, 0},
    {"chunk size not hex", CHUNKED + "zz\r\n", FRONT_HAND_ON, 0},
    {"chunk without its end", CHUNKED + "1\r\nabc\r\n", FRONT_HAND_ON, 0},
    {"endless chunk size line", CHUNKED + std::string(100, '0'), FRONT_HAND_ON, 0},
    {"endless head", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'x'), FRONT_HAND_ON, 0},
};

TEST(Front, ARequestIsWholeOnlyWhenItsEndIsCertain)
{
    for (const Case& k : CASES) {
        FrontScan scan;
        std::size_t length = 0;
        // Each case gets a fresh FrontScan, since the scan keeps state between calls.
        EXPECT_EQ(front_examine(k.bytes, MAX_BODY, scan, length), k.expected) << k.what;
        if (k.expected == FRONT_WHOLE) {
            EXPECT_EQ(length, k.length) << k.what;
        }
    }
}

// The scan resumes where it stopped: a request arriving a byte at a time is judged as one arriving whole,
// and nothing before its last byte calls it whole.
TEST(Front, ARequestArrivingByteByByteIsJudgedTheSame)
{
    // The same scan is reused as the buffer grows by one byte, and the loop stops at the first
    // answer that is not FRONT_PARTIAL.
    for (const Case& k : CASES) {
        FrontScan scan;
        std::size_t length = 0;
        FrontRequest seen = FRONT_PARTIAL;
        std::string so_far;
        for (std::size_t i = 0; i < k.bytes.size() && seen == FRONT_PARTIAL; i++) {
            so_far += k.bytes[i];
            seen = front_examine(so_far, MAX_BODY, scan, length);
        }
        EXPECT_EQ(seen, k.expected) << k.what;
        if (k.expected == FRONT_WHOLE) {
            EXPECT_EQ(length, k.length) << k.what;
            // Equal sizes prove the request was called whole only at its last byte, never earlier.
            EXPECT_EQ(so_far.size(), k.length) << k.what;
        }
    }
}

} // namespace
