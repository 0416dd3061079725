// The data set and what every screen draws with: data/data.dat loaded with its password, the drawing
// buffers, the colour tables, and the secrets the build compiled in scrambled.
#include "platform/gamedata.h"

#include <cstddef>
#include <cstring>

#include "build_config.h"
#include "platform/folders.h"

DATAFILE* game_data = nullptr;
BITMAP* back_buffer = nullptr;
BITMAP* strip_buffer = nullptr;
PALETTE front_palette;
RGB_MAP rgb_table;
COLOR_MAP light_table;
int windowed = 0;
int fun_mode_level = 0;
int fun_mode = 0;
// Nine bytes: eight characters and the terminating zero at which unscramble_text stops.
char datafile_password[9];
char marker_file_name[8];

namespace {

// The secrets are compiled in only in scrambled form; the plain build settings never reach the binary.
constexpr unsigned char PASSWORD_KEY = 0xA7;

// Wraps the array so that the constexpr functions below can return it by value.
template <std::size_t N>
struct Hidden {
    char text[N];
};

// XORs character i with PASSWORD_KEY + i, so character 2 uses 0xA9, and leaves the zeroed last
// byte as the terminator. unscramble_text applies the same XOR and therefore undoes it.
template <std::size_t N>
constexpr Hidden<N> scramble_password(const char (&plain)[N])
{
    static_assert(N == 9, "the datafile password has 8 characters");
    Hidden<N> out{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        out.text[i] = static_cast<char>(plain[i] ^ static_cast<unsigned char>(PASSWORD_KEY + i));
    return out;
}

// Adds one to every character except the one at index 4, which build_secrets likewise skips when
// it subtracts one again.
template <std::size_t N>
constexpr Hidden<N> raise_marker(const char (&plain)[N])
{
    static_assert(N == 8, "the marker file name has 7 characters");
    Hidden<N> out{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        out.text[i] = static_cast<char>(i == 4 ? plain[i] : plain[i] + 1);
    return out;
}

template <std::size_t N>
constexpr bool has_no_zero(const Hidden<N>& h)
{
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (h.text[i] == 0)
            return false;
    return true;
}

constexpr Hidden<9> STORED_PASSWORD = scramble_password(KRESTAL_DATAFILE_PASSWORD_PLAIN);
constexpr Hidden<8> STORED_MARKER = raise_marker(KRESTAL_MARKER_NAME_PLAIN);
// unscramble_text stops at the first zero, so a character scrambled to zero would cut the password
// short.
static_assert(has_no_zero(STORED_PASSWORD), "choose another key: a scrambled character is zero");

} // namespace

void unscramble_text(char* text, unsigned char scramble_key)
{
    for (int i = 0; text[i] != 0; ++i)
        text[i] = static_cast<char>(text[i] ^ static_cast<unsigned char>(scramble_key + i));
}

void prepare_marker_file_name() { std::memcpy(marker_file_name, STORED_MARKER.text, sizeof marker_file_name); }

DATAFILE* load_game_datafile(void (*progress)(DATAFILE*))
{
    packfile_password(datafile_password);
    DATAFILE* data = load_datafile_callback(folders_data_path("data/data.dat").c_str(), progress);
    // Clearing the password afterwards keeps later packfile reads from being decoded with it.
    packfile_password(nullptr);
    return data;
}

int create_draw_buffers()
{
    back_buffer = create_bitmap(640, 480);
    strip_buffer = create_bitmap(640, 64);
    return back_buffer && strip_buffer;
}

// Expects marker_file_name to hold the raised form from prepare_marker_file_name. Each call lowers
// it by one again, so calling it twice, or before that fill, yields a wrong name, while the
// password is recopied every time.
void build_secrets()
{
    std::memcpy(datafile_password, STORED_PASSWORD.text, sizeof datafile_password);
    unscramble_text(datafile_password, PASSWORD_KEY);
    for (int i = 0; i < 7; ++i)
        if (i != 4)
            marker_file_name[i] = static_cast<char>(marker_file_name[i] - 1);
}
