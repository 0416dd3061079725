// Writes the fuzz targets' first inputs, good files of every kind each target reads, into
// OUT/<target>/. Usage: fuzz_seeds OUT DAT_TOOL
#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "content/character.h"
#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "persist/replay_file.h"
#include "persist/settings.h"
#include "platform/files.h"
#include "support/forged_replay.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string out_dir;
std::string dat_tool;

Bytes read_file(const std::string& path) { return file_read_all(path.c_str(), 1 << 20); }

void write_seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::string folder = out_dir + "/" + target;
    mkdir(folder.c_str(), 0755);
    FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
}

void write_text_seed(const std::string& target, const std::string& name, const std::string& text)
{
    write_seed(target, name, Bytes(text.begin(), text.end()));
}

// The tower_cfg target's input: byte 0 even for a file as stored, odd for unpacked content.
Bytes settings_input(bool unpacked, const Bytes& bytes)
{
    Bytes input;
    input.reserve(1 + bytes.size());
    input.push_back(unpacked ? 1 : 0);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// The saved file both as stored and unpacked.
void write_settings_seeds(const std::string& name)
{
    write_seed("tower_cfg", name, settings_input(false, read_file("seed.cfg")));
    Bytes content(SETTINGS_FILE_SIZE);
    PACKFILE* file = pack_fopen("seed.cfg", "rp");
    content.resize(file ? size_t(std::max(0L, pack_fread(content.data(), SETTINGS_FILE_SIZE, file))) : 0);
    if (file)
        pack_fclose(file);
    write_seed("tower_cfg", name + "_unpacked", settings_input(true, content));
}

// tower.cfg as the game saves it: with its defaults, and after a played session changed everything.
void tower_cfg_seeds()
{
    settings_set_path("seed.cfg");
    settings_load();
    settings_save();
    write_settings_seeds("defaults");
    const Bytes defaults = read_file("seed.cfg");
    write_seed("tower_cfg", "cut_short",
               settings_input(false, Bytes(defaults.begin(), defaults.begin() + defaults.size() / 2)));
    options.music_volume = 25;
    options.max_start_floor = 6;
    options.start_floor = 4;
    options.eye_candy = 2;
    std::strcpy(options.character, "someone_else");
    browser_sort_key = 3;
    highscore_insert(score_table, "ABC", 5000, 120, 31, HS_SCORE);
    highscore_sort(score_table, HS_SCORE);
    player_controls.key_jump = KEY_LCONTROL;
    std::strcpy(last_replay_name, "best run");
    settings_save();
    write_settings_seeds("played");
    std::remove("seed.cfg");
}

void gamepad_seeds()
{
    write_text_seed("gamepad", "full",
                    "up = up\ndown = down\nleft = left\nright = right\nb1 = jump\nb2 = JUMP\n"
                    "b3 = nothing\nb32 = Left\n");
    write_text_seed("gamepad", "sections",
                    "# my pad\n[other]\nup = jump\n[]\nb7=jump\n  down  =  Down  \r\n"
                    "b10 = \"jump\"\nleft = right # swapped\n");
}

// krestal.ini as the game writes it, with the sections other builds may add, and as a player edits it.
void ini_seeds()
{
    write_text_seed("ini", "display", "[display]\nscale = 3\n");
    write_text_seed("ini", "sections",
                    "# by hand\nversion = 2\n[leaderboard]\nserver = http://localhost:8080/board\nname = Some One\n"
                    "[display]\nvsync = 1\nscale = 0\n[Display]\nSCALE=7\r\n[]\nroot=1\n");
    write_text_seed("ini", "damaged", "[display\nscale = 9x\n[ = #x]\n=v\nk\n");
    write_text_seed("ini", "leaderboard",
                    "[leaderboard]\nserver = https://board.example:8443/k/\nsend = Always\nca_file = /tmp/ca.pem\n"
                    "[LEADERBOARD]\nsend = never\n");
}

// What a leaderboard answers, and the cache the game keeps of it: the first byte chooses the reader
// (see board_answer_fuzz.cpp), the rest is the text.
void board_answer_seeds()
{
    const auto seed = [](const char* name, char reader, const std::string& text) {
        write_text_seed("board_answer", name, std::string(1, reader) + text);
    };
    const std::string entry = R"({"id":5,"player_name":"Ann \u00e9","score":1200,"floor":40,"combo":9,"rank":1})";
    seed("page", 0, R"({"table":"score","total":2,"entries":[)" + entry + "," + entry + "]}");
    seed("ranked", 1, R"({"id":4,"ranks":{"score":3,"floor":1,"combo":12}})");
    seed("refused", 2, R"({"error":"replay does not hold","reason":"ends on floor 3"})");
    seed("cache", 3,
         "krestal leaderboard cache 1\nserver http://127.0.0.1:8470\nas_of 2026-12-13\n"
         "score 12 5000 120 30 Ann Lee\ncombo 3 4000 90 12 Bo\n");
}

// An 8-bit sheet of index 255 with 15 frames of 4 x (3..5) pixels in a row and a spare last column and row.
BITMAP* make_sheet(PALETTE pal)
{
    BITMAP* sheet = create_bitmap_ex(8, 1 + 6 * CHARACTER_FRAMES + 1, 8);
    clear_to_color(sheet, CHARACTER_TRANSPARENT);
    for (int k = 0; k < CHARACTER_FRAMES; ++k)
        rectfill(sheet, 1 + 6 * k, k % 2, 4 + 6 * k, k % 2 + 2 + k % 3, k + 1);
    for (int i = 0; i < 256; ++i)
        pal[i] = RGB{static_cast<unsigned char>(i / 4), static_cast<unsigned char>(63 - i / 4), 7, 0};
    return sheet;
}

// The character target's input: extension selector, definition length, definition, file.
Bytes character_input(int extension, const std::string& definition, const Bytes& file)
{
    Bytes input;
    input.reserve(3 + definition.size() + file.size());
    input.push_back(static_cast<unsigned char>(extension));
    input.push_back(static_cast<unsigned char>(definition.size() & 0xFF));
    input.push_back(static_cast<unsigned char>(definition.size() >> 8));
    for (char c : definition)
        input.push_back(static_cast<unsigned char>(c));
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// The palette, then the frames, in the order added; `flags` chooses the compression.
Bytes character_datafile(BITMAP* sheet, PALETTE pal, const std::string& flags)
{
    save_bitmap("palette.pcx", sheet, pal);
    std::string command = dat_tool + " -a -n0 " + flags + " -t PAL seed.dat palette.pcx";
    for (int k = 0; k < CHARACTER_FRAMES; ++k) {
        BITMAP* frame = create_sub_bitmap(sheet, 1 + 6 * k, k % 2, 4, 3 + k % 3);
        const std::string name = "frame" + std::to_string(k) + ".pcx";
        save_bitmap(name.c_str(), frame, pal);
        destroy_bitmap(frame);
        command += " && " + dat_tool + " -a -n0 " + flags + " -t BMP -bpp 8 seed.dat " + name;
    }
    std::remove("seed.dat");
    run("(" + command + ") >/dev/null");
    const Bytes bytes = read_file("seed.dat");
    run("rm -f seed.dat palette.pcx frame*.pcx");
    return bytes;
}

void character_seeds()
{
    PALETTE pal;
    BITMAP* sheet = make_sheet(pal);
    const char* const extensions[] = {"pcx", "bmp", "tga"};
    for (int e = 0; e < 3; ++e) {
        const std::string file = std::string("seed.") + extensions[e];
        save_bitmap(file.c_str(), sheet, pal);
        const std::string definition = std::string("; a character\n[frames] sheet.") + extensions[e] + "\n";
        write_seed("character", std::string("sheet_") + extensions[e], character_input(e, definition, read_file(file)));
        std::remove(file.c_str());
    }
    const std::string definition = "[datafile] frames.dat\n[frames]\n";
    write_seed("character", "datafile", character_input(0, definition, character_datafile(sheet, pal, "")));
    write_seed("character", "datafile_packed", character_input(0, definition, character_datafile(sheet, pal, "-c2")));
    destroy_bitmap(sheet);
}

// Replay files as a game saves them: a short game with a few runs, stamped with a date.
void replay_load_seeds()
{
    const ReplayStep runs[] = {{0, 40},          {INPUT_RIGHT, 25}, {INPUT_RIGHT | INPUT_JUMP, 3},
                               {INPUT_LEFT, 12}, {0, 200},          {INPUT_REPLAY_END, 0}};
    const int count = int(sizeof runs / sizeof runs[0]);
    Replay* r = replay_create(count);
    for (int i = 0; i < count; ++i)
        r->steps[i] = runs[i];
    r->seed = 12345;
    r->rejump = -1;
    r->score = 130;
    r->floor = 12;
    r->combo = 3;
    std::tm when{};
    when.tm_year = 105;
    when.tm_mon = 10;
    when.tm_mday = 5;
    replay_stamp_date(r->date, when);
    r->step_count = count;
    r->checksum = replay_checksum(r);
    write_seed("replay_load", "short_game", replay_encode(r));
    r->step_count = 1;
    r->checksum = replay_checksum(r);
    write_seed("replay_load", "one_step", replay_encode(r));
    replay_free(r);
}

Bytes golden_replay(const char* name)
{
    const std::string path = std::string(KRESTAL_SOURCE_DIR) + "/tests/replays/" + name;
    Bytes bytes = read_file(path);
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        std::exit(1);
    }
    return bytes;
}

void for_each_step(Bytes& f, void (*change)(Bytes& f, int32_t step))
{
    for (int32_t i = 0; i < forged_get(f, REPLAY_AT_STEP_COUNT); i++)
        change(f, i);
}

// The golden games, and forged copies of the shortest with a fitting checksum: bits outside the
// recorded mask, negative run lengths, an end marker halfway, endless runs after the end marker.
void replay_check_seeds()
{
    for (const char* name : {"golden_game.krp", "bot_climb_100.krp", "bot_rejump.krp"})
        write_seed("replay_check", name, golden_replay(name));
    const Bytes golden = golden_replay("golden_game.krp");
    write_seed("replay_check", "outside_mask", forged(golden, [](Bytes& f) {
                   for_each_step(f,
                                 [](Bytes& g, int32_t i) { forged_set_state(g, i, g[forged_step_at(i) + 4] | 0x6C); });
               }));
    write_seed("replay_check", "negative_runs", forged(golden, [](Bytes& f) {
                   for_each_step(f, [](Bytes& g, int32_t i) {
                       forged_set(g, forged_step_at(i), -1 - forged_get(g, forged_step_at(i)));
                   });
               }));
    write_seed("replay_check", "marker_halfway", forged(golden, [](Bytes& f) {
                   forged_set_state(f, forged_get(f, REPLAY_AT_STEP_COUNT) / 2, INPUT_REPLAY_END);
               }));
    write_seed("replay_check", "after_the_marker", forged(golden, [](Bytes& f) {
                   const int32_t n = forged_get(f, REPLAY_AT_STEP_COUNT);
                   f.resize(forged_step_at(n + 3));
                   forged_set(f, REPLAY_AT_STEP_COUNT, n + 3);
                   for (int32_t i = n; i < n + 3; i++) {
                       forged_set(f, forged_step_at(i), INT32_MAX);
                       forged_set_state(f, i, INPUT_JUMP | INPUT_RIGHT);
                   }
               }));
}

// A request's text after four bytes of file size (little-endian): ranges a player seeking a video
// sends, and names as links carry them.
void board_request_seeds()
{
    const std::string size_1000("\xe8\x03\0\0", 4);
    const char* texts[] = {"bytes=0-",      "bytes=0-9",    "bytes=-500",         "bytes=990-2000",
                           "bytes=0-1,5-6", "<b>\"x'&</b>", "Jos\xc3\xa9 %41/..", "Jos\xe9\x01"};
    int n = 0;
    for (const char* text : texts)
        write_text_seed("board_request", "text_" + std::to_string(n++), size_1000 + text);
    write_text_seed("board_request", "empty_file", std::string(4, '\0') + "bytes=-5");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT DAT_TOOL\n");
        return 2;
    }
    mkdir(argv[1], 0755);
    char* out = realpath(argv[1], nullptr);
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    out_dir = out;
    std::free(out);
    dat_tool = argv[2];
    // The game's log goes nowhere: a folder named log.txt cannot be opened as a file.
    char work[] = "/tmp/krestal_seeds_XXXXXX";
    if (!mkdtemp(work) || chdir(work) != 0 || mkdir("log.txt", 0755) != 0)
        return 1;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(8);
    packfile_password(nullptr);
    tower_cfg_seeds();
    gamepad_seeds();
    ini_seeds();
    board_answer_seeds();
    character_seeds();
    replay_load_seeds();
    replay_check_seeds();
    board_request_seeds();
    run(std::string("rm -rf ") + work);
    return 0;
}
