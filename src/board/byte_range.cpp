// Byte ranges read from the Range header.
#include "board/byte_range.h"

namespace {

constexpr char UNIT[] = "bytes=";
// Eighteen decimal digits stay below 10^18, well under 2^64, so out * 10 + digit cannot overflow.
constexpr std::size_t MAX_DIGITS = 18; // any such number fits in 64 bits

// The number at the start of `text` from `at`, moving `at` past it; false when there is none.
bool digits(const std::string& text, std::size_t& at, uint64_t& out)
{
    const std::size_t start = at;
    out = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < MAX_DIGITS)
        out = out * 10 + uint64_t(text[at++] - '0');
    // A number of more than 18 digits fails, since the loop stops with a digit still next; the
    // caller then answers with the whole file.
    return at > start && (at == text.size() || text[at] < '0' || text[at] > '9');
}

} // namespace

ByteRange byte_range_parse(const std::string& header, uint64_t size)
{
    ByteRange whole;
    if (header.compare(0, sizeof UNIT - 1, UNIT) != 0)
        return whole;
    std::size_t at = sizeof UNIT - 1;
    uint64_t first = 0;
    uint64_t last = 0;
    // A leading '-' asks for the last N bytes, as in "bytes=-500".
    const bool suffix = at < header.size() && header[at] == '-';
    if (suffix) {
        at++;
        if (!digits(header, at, last) || at != header.size())
            return whole;
        // Asking for zero bytes, or any bytes of an empty file, is answered with a 416.
        if (last == 0 || size == 0)
            return {BYTE_RANGE_NONE, 0, 0};
        // Example: "bytes=-500" on a 1200-byte file gives bytes 700 to 1199; "bytes=-5000" on the
        // same file gives 0 to 1199.
        return {BYTE_RANGE_PART, last >= size ? 0 : size - last, size - 1};
    }
    if (!digits(header, at, first) || at >= header.size() || header[at++] != '-')
        return whole;
    const bool open = at == header.size();
    // A second range, as in "bytes=0-1,5-9", leaves text after the last number, so the header
    // falls back to the whole file.
    if (!open && (!digits(header, at, last) || at != header.size() || last < first))
        return whole;
    if (first >= size)
        return {BYTE_RANGE_NONE, 0, 0};
    // The end is clipped to the file: "bytes=100-" or "bytes=100-9999" on 1200 bytes both give 100
    // to 1199, while "bytes=1200-" gives a 416.
    return {BYTE_RANGE_PART, first, open || last >= size ? size - 1 : last};
}

std::string byte_range_header(const ByteRange& r, uint64_t size)
{
    const std::string total = "/" + std::to_string(size);
    if (r.answer == BYTE_RANGE_NONE)
        return "bytes *" + total;
    return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + total;
}
