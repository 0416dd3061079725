#pragma once
// The one byte range a client asks of a file (the Range header), as the board answers it: a video is
// sought with these. Several ranges at once, or a header that is no plain byte range, are answered
// with the whole file, as HTTP allows.
#include <cstdint>
#include <string>

enum ByteRangeAnswer {
    BYTE_RANGE_WHOLE, // 200 with the whole file
    BYTE_RANGE_PART,  // 206 with bytes [first, last]
    BYTE_RANGE_NONE,  // 416: the range lies past the end of the file
};

struct ByteRange {
    ByteRangeAnswer answer = BYTE_RANGE_WHOLE;
    uint64_t first = 0;
    uint64_t last = 0; // inclusive, below the file's size
};

// The answer to `header` (the Range header's value, empty when there is none) for a file of `size` bytes.
ByteRange byte_range_parse(const std::string& header, uint64_t size);
// The Content-Range header of the answer: "bytes first-last/size", or "bytes */size" for a 416.
std::string byte_range_header(const ByteRange& r, uint64_t size);
