// Text from a request to the board, as any client may send it: a Range header cut against a file
// whose size the first four bytes give, and a player's name as the site looks it up, links it and
// shows it. A range stays within the file, a link is one plain path segment that decodes back to the
// name, and shown text holds no markup character but a reference's ampersand.
#include <cstdint>
#include <cstring>
#include <string>

#include "board/byte_range.h"
#include "board/page.h"
#include "board/site.h"
#include "scratch.h"

namespace {

void check_range(const std::string& header, uint64_t size)
{
    const ByteRange r = byte_range_parse(header, size);
    if (r.answer == BYTE_RANGE_PART)
        fuzz::expect(r.first <= r.last && r.last < size, "a range runs past the file");
    if (r.answer != BYTE_RANGE_WHOLE)
        fuzz::expect(byte_range_header(r, size).rfind("bytes ", 0) == 0, "a Content-Range without its unit");
}

int hex(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

void check_name(const std::string& name)
{
    const std::string segment = page_url_segment(name);
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); i++) {
        const char c = segment[i];
        fuzz::expect(std::strchr("/?#&<>\"' ", c) == nullptr && c > 0x20 && c < 0x7f, "a link holds a raw character");
        if (c == '%' && i + 2 < segment.size()) {
            decoded += char(hex(segment[i + 1]) * 16 + hex(segment[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    fuzz::expect(decoded == name, "a link does not decode back to the name");
    const std::string shown = page_escape(name);
    fuzz::expect(shown.find_first_of("<>\"'") == std::string::npos, "shown text holds markup");
    for (std::size_t at = shown.find('&'); at != std::string::npos; at = shown.find('&', at + 1))
        fuzz::expect(shown.find(';', at) != std::string::npos, "an ampersand that starts no reference");
    if (site_name_possible(name))
        for (char c : name)
            fuzz::expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                         "a name with a control character looked up");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t file_size = 0;
    std::memcpy(&file_size, data, 4);
    const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
    check_range(text, file_size);
    check_name(text);
    return 0;
}
