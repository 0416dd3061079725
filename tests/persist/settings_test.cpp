#include "persist/settings.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

#include "core/bytes.h"
#include "persist/controls.h"
#include "persist/highscore.h"
#include "persist/options.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace {
using Content = std::vector<unsigned char>;

// Uncompressed content of a packed file, as the game reads it.
Content read_content(const std::string& path)
{
    Content bytes(SETTINGS_FILE_SIZE + 64);
    PACKFILE* f = pack_fopen(path.c_str(), "rp");
    if (!f)
        return {};
    const long got = pack_fread(bytes.data(), long(bytes.size()), f);
    pack_fclose(f);
    bytes.resize(size_t(got > 0 ? got : 0));
    return bytes;
}

void write_content(const std::string& path, const Content& bytes)
{
    PACKFILE* f = pack_fopen(path.c_str(), "wp");
    ASSERT_NE(f, nullptr);
    pack_fwrite(bytes.data(), long(bytes.size()), f);
    pack_fclose(f);
}

void put32(Content& c, size_t offset, uint32_t value) { bytes_put_le32(&c[offset], value); }

// Everything tower.cfg holds, copied out of the globals.
struct Snapshot {
    Options options;
    HighscoreTable tables[3];
    Controls controls;
    char name[LAST_REPLAY_NAME_SIZE];
};

Snapshot snapshot()
{
    Snapshot s;
    s.options = options;
    s.tables[0] = *score_table;
    s.tables[1] = *floor_table;
    s.tables[2] = *combo_table;
    s.controls = player_controls;
    std::memcpy(s.name, last_replay_name, sizeof s.name);
    return s;
}

HighscoreTable default_table()
{
    HighscoreTable t;
    highscore_table_reset(&t, HIGHSCORE_DEFAULT_NAME, HIGHSCORE_DEFAULT_START, HIGHSCORE_DEFAULT_END);
    return t;
}

bool same(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// What the game holds when nothing could be read: every record at its defaults, no replay name.
Snapshot default_snapshot()
{
    Snapshot s{};
    options_set_defaults(&s.options);
    s.options.checksum = options_checksum(&s.options);
    for (HighscoreTable& t : s.tables)
        t = default_table();
    controls_set_defaults(&s.controls);
    return s;
}

// The sections of tower.cfg that fall back alone, as bits, and the names the log gives them.
enum Section { OPTIONS = 1, SCORES = 2, FLOORS = 4, COMBOS = 8, CONTROLS = 16, NAME = 32 };
const char* const SECTION_NAMES[] = {"options", "score table", "floor table", "combo table", "controls", "replay name"};

// Every section in `sections` holds its defaults, every other one what `good` holds.
void expect_sections(const Snapshot& got, const Snapshot& good, int sections)
{
    const Snapshot defaults = default_snapshot();
    const Snapshot& want_options = (sections & OPTIONS) ? defaults : good;
    EXPECT_TRUE(same(&got.options, &want_options.options, sizeof got.options));
    for (int t = 0; t < 3; t++) {
        const Snapshot& want = (sections & (SCORES << t)) ? defaults : good;
        EXPECT_TRUE(same(&got.tables[t], &want.tables[t], sizeof got.tables[t])) << "table " << t;
    }
    const Snapshot& want_controls = (sections & CONTROLS) ? defaults : good;
    EXPECT_TRUE(same(&got.controls, &want_controls.controls, sizeof got.controls));
    EXPECT_STREQ(got.name, (sections & NAME) ? "" : good.name);
}
} // namespace

class SettingsFileTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        path = dir + "/tower.cfg";
        settings_set_path(path.c_str());
        ASSERT_EQ(settings_load(), 1); // no file yet: defaults
    }

    void TearDown() override
    {
        settings_set_path(nullptr);
        settings_free_tables();
        TempDirTest::TearDown();
    }

    // Values unlike every default, so a fallback shows.
    static void change_everything()
    {
        options.music_volume = 75;
        options.sound_volume = 250;
        options.eye_candy = 2;
        options.rejump = -1;
        options.fullscreen = -1;
        options.start_floor = 3;
        options.max_start_floor = 5;
        options.reserved = 7;
        std::strcpy(options.character, "someone_else");
        browser_sort_key = 3;
        for (HighscoreTable* t : {score_table, floor_table, combo_table}) {
            highscore_insert(t, "NEW", 5000, 300, 30, HS_SCORE);
            highscore_sort(t, HS_SCORE);
        }
        player_controls.key_left = 1;
        player_controls.key_jump = 114;
        player_controls.use_joystick = -1;
        std::strcpy(last_replay_name, "Ada");
    }

    std::string path;
};

TEST_F(SettingsFileTest, SavedFileReadsBackIdentically)
{
    change_everything();
    ASSERT_EQ(settings_save(), 0);
    const Snapshot saved = snapshot();
    EXPECT_EQ(saved.options.replay_sort_key, 3);

    ASSERT_EQ(settings_load(), 1);
    const Snapshot loaded = snapshot();
    EXPECT_TRUE(same(&saved.options, &loaded.options, sizeof saved.options));
    EXPECT_TRUE(same(saved.tables, loaded.tables, sizeof saved.tables));
    EXPECT_TRUE(same(&saved.controls, &loaded.controls, sizeof saved.controls));
    EXPECT_STREQ(loaded.name, "Ada");
    EXPECT_EQ(browser_sort_key, 3);
    EXPECT_FALSE(exists((path + ".tmp").c_str()));
}

// The command line's --fullscreen or --window is for one run: the file goes on holding the player's own
// choice, while a choice the player makes during the run is kept; a new load forgets the run's choice.
TEST_F(SettingsFileTest, AFullScreenChoiceForOneRunIsNotKept)
{
    struct Case {
        int32_t saved, run;
        int32_t player; // what the player switches to during the run; the run's own value: nothing
        int32_t kept;
    };
    const Case cases[] = {{0, -1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 0, 0}, {-1, -1, -1, -1}};
    for (const Case& c : cases) {
        options.fullscreen = c.saved;
        ASSERT_EQ(settings_save(), 0);
        ASSERT_EQ(settings_load(), 1);
        settings_fullscreen_for_run(c.run);
        EXPECT_EQ(options.fullscreen, c.run);
        options.fullscreen = c.player;
        ASSERT_EQ(settings_save(), 0);
        EXPECT_EQ(options.fullscreen, c.player) << "the running game keeps showing its mode";
        ASSERT_EQ(settings_load(), 1);
        EXPECT_EQ(options.fullscreen, c.kept) << c.saved << " " << c.run << " " << c.player;
    }
    options.fullscreen = -1;
    ASSERT_EQ(settings_save(), 0);
    ASSERT_EQ(settings_load(), 1);
    EXPECT_EQ(options.fullscreen, -1) << "without a run's choice the option is saved as it is";
}

// tower.cfg as this game writes it, kept in the repository: the checksum and hash constants decide
// whether every player's stored options and highscores are still taken, so they must never move
// unnoticed. KRESTAL_WRITE_GOLDEN=1 writes the file again from the records below, on purpose.
TEST_F(SettingsFileTest, GoldenFileReadsItsValuesAndSavesBackByteForByte)
{
    const std::string golden = golden_file_path("tower.cfg");
    if (golden_rewrite_requested()) {
        change_everything();
        settings_set_path(golden.c_str());
        ASSERT_EQ(settings_save(), 0);
        settings_set_path(path.c_str());
    }
    const std::vector<unsigned char> stored = raw_bytes(golden);
    ASSERT_FALSE(stored.empty()) << golden;
    write_text(path, std::string(stored.begin(), stored.end()));
    ASSERT_EQ(settings_load(), 1);

    const int32_t slots[] = {options.music_volume, options.sound_volume, options.eye_candy,       options.rejump,
                             options.fullscreen,   options.start_floor,  options.max_start_floor, options.reserved};
    const int32_t expected_slots[] = {75, 250, 2, -1, -1, 3, 5, 7};
    EXPECT_TRUE(same(slots, expected_slots, sizeof slots));
    EXPECT_STREQ(options.character, "someone_else");
    EXPECT_EQ(options.checksum, 502196697);
    EXPECT_EQ(browser_sort_key, 3);
    for (HighscoreTable* t : {score_table, floor_table, combo_table}) {
        const HighscoreEntry& best = t->entries[0];
        EXPECT_STREQ(best.name, "NEW");
        EXPECT_EQ(best.score, 5000u);
        EXPECT_EQ(best.floor, 300u);
        EXPECT_EQ(best.combo, 30u);
        EXPECT_EQ(highscore_entry_hash(&best), 1027346612);
        EXPECT_STREQ(t->entries[1].name, HIGHSCORE_DEFAULT_NAME);
        EXPECT_EQ(t->entries[1].score, 904u);
    }
    EXPECT_EQ(player_controls.use_joystick, -1);
    EXPECT_EQ(player_controls.key_left, 1);
    EXPECT_EQ(player_controls.key_jump, 114);
    EXPECT_EQ(player_controls.key_pause, DEFAULT_KEY_PAUSE);
    EXPECT_STREQ(last_replay_name, "Ada");

    ASSERT_EQ(settings_save(), 0);
    EXPECT_EQ(read_content(path), read_content(golden));
    EXPECT_EQ(raw_bytes(path), stored);
}

TEST_F(SettingsFileTest, ContentLayout)
{
    change_everything();
    last_replay_name[0] = 0;
    ASSERT_EQ(settings_save(), 0);
    const Content c = read_content(path);
    ASSERT_EQ(c.size(), size_t(SETTINGS_FILE_SIZE));
    EXPECT_EQ(bytes_get_le32(&c[0]), 75u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&c[32]), "someone_else");
    EXPECT_EQ(int32_t(bytes_get_le32(&c[96])), 502196697); // the golden file's checksum
    EXPECT_EQ(bytes_get_le32(&c[100]), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&c[104]), "NEW"); // score table, best entry
    EXPECT_EQ(bytes_get_le32(&c[104 + 8]), 5000u);
    EXPECT_EQ(int32_t(bytes_get_le32(&c[104 + 20])), 1027346612);
    EXPECT_STREQ(reinterpret_cast<const char*>(&c[224]), "NEW");
    EXPECT_STREQ(reinterpret_cast<const char*>(&c[344]), "NEW");
    EXPECT_EQ(int32_t(bytes_get_le32(&c[464])), -1);  // use_joystick
    EXPECT_EQ(bytes_get_le32(&c[468]), 1u);           // key_left
    EXPECT_EQ(bytes_get_le32(&c[464 + 5 * 4]), 114u); // key_jump
    EXPECT_EQ(c[500], 0);                             // empty name: 64 bytes from a NUL
}

// Each damaged part falls back alone; the rest of the file is still taken.
TEST_F(SettingsFileTest, DamagedPartsFallBackAlone)
{
    change_everything();
    ASSERT_EQ(settings_save(), 0);
    const Snapshot good = snapshot();
    const Content stored = read_content(path);
    ASSERT_EQ(stored.size(), size_t(SETTINGS_FILE_SIZE));

    struct Case {
        const char* what;
        std::function<void(Content&)> damage;
        int defaults;                    // parts expected to hold their defaults afterwards
        const char* character = nullptr; // expected instead of the saved or default one
        int32_t sort_key = 0;            // likewise
    };
    const Case cases[] = {
        {"character name and sort key, which the checksum does not cover",
         [](Content& c) {
             std::memcpy(&c[32], "edited", 7);
             put32(c, 100, 4);
         },
         0, "edited", 4},
        {"max start floor changed without its checksum", [](Content& c) { put32(c, 24, 9); }, OPTIONS},
        {"a volume out of range with a matching checksum",
         [](Content& c) {
             Options o = options;
             o.music_volume = 9999;
             put32(c, 0, 9999);
             put32(c, 96, uint32_t(options_checksum(&o)));
         },
         OPTIONS},
        {"a letter of a stored score name", [](Content& c) { c[104 + 24 * 3] ^= 0x20; }, SCORES},
        {"a floor table hash", [](Content& c) { c[224 + 24 * 4 + 20] ^= 1; }, FLOORS},
        {"a combo table floor", [](Content& c) { c[344 + 12] ^= 1; }, COMBOS},
        {"a start floor above the highest unlocked with a matching checksum",
         [](Content& c) {
             Options o = options;
             o.start_floor = o.max_start_floor + 1;
             put32(c, 20, uint32_t(o.start_floor));
             put32(c, 96, uint32_t(options_checksum(&o)));
         },
         OPTIONS},
        {"cut in the floor table", [](Content& c) { c.resize(300); }, FLOORS | COMBOS | CONTROLS | NAME},
        {"cut in the options", [](Content& c) { c.resize(50); }, OPTIONS | SCORES | FLOORS | COMBOS | CONTROLS | NAME},
        {"nothing after the packed file's header", [](Content& c) { c.clear(); },
         OPTIONS | SCORES | FLOORS | COMBOS | CONTROLS | NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Content bytes = stored;
        c.damage(bytes);
        write_content(path, bytes);
        std::remove("log.txt");
        ASSERT_EQ(settings_load(), 1);
        Snapshot want = good;
        if (c.character)
            std::strcpy(want.options.character, c.character);
        if (c.sort_key)
            want.options.replay_sort_key = c.sort_key;
        expect_sections(snapshot(), want, c.defaults);
        EXPECT_EQ(browser_sort_key, (c.defaults & OPTIONS) ? 1 : want.options.replay_sort_key);
        const std::string log = read_text("log.txt");
        for (int p = 0; p < int(std::size(SECTION_NAMES)); p++) {
            const std::string line = std::string(" *** ") + SECTION_NAMES[p] + " damaged, defaults taken\n";
            EXPECT_EQ(log.find(line) != std::string::npos, (c.defaults & (1 << p)) != 0) << line;
        }
        EXPECT_EQ(log.find("Resetting to default config"), std::string::npos);
    }
}

TEST_F(SettingsFileTest, UnusableStoredValuesAreReplaced)
{
    change_everything();
    ASSERT_EQ(settings_save(), 0);
    Content c = read_content(path);
    put32(c, 464 + 1 * 4, 0);            // key_left: no key
    put32(c, 464 + 2 * 4, KEY_MAX);      // key_right: one past the key array
    put32(c, 464 + 7 * 4, uint32_t(-5)); // key_pause
    put32(c, 100, 77);                   // sort key without a column
    std::memset(&c[32], 'x', 64);        // character name without its NUL
    std::memset(&c[500], 'y', 64);       // replay name without its NUL
    write_content(path, c);
    ASSERT_EQ(settings_load(), 1);
    EXPECT_EQ(player_controls.key_left, DEFAULT_KEY_LEFT);
    EXPECT_EQ(player_controls.key_right, DEFAULT_KEY_RIGHT);
    EXPECT_EQ(player_controls.key_pause, DEFAULT_KEY_PAUSE);
    EXPECT_EQ(player_controls.key_jump, 114);
    EXPECT_EQ(browser_sort_key, 1);
    EXPECT_EQ(std::strlen(options.character), 63u);
    EXPECT_EQ(std::strlen(last_replay_name), 63u);
}

// Whatever stands where tower.cfg should be, the game logs the fallback and starts from the defaults.
TEST_F(SettingsFileTest, MissingOrForeignFileGivesDefaults)
{
    struct Case {
        const char* what;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"no file", [] {}},
        {"a text file, not a packed one", [&] { write_text(path, "[settings]\nmusic=250\n"); }},
        // A pipe would wait for a writer forever.
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    };
    change_everything();
    ASSERT_EQ(settings_save(), 0);
    const Snapshot saved = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(path.c_str());
        c.place();
        change_everything();
        std::remove("log.txt");
        ASSERT_EQ(settings_load(), 1);
        expect_sections(snapshot(), saved, OPTIONS | SCORES | FLOORS | COMBOS | CONTROLS | NAME);
        EXPECT_EQ(browser_sort_key, 1);
        EXPECT_NE(read_text("log.txt").find("Resetting to default config\n"), std::string::npos);
    }
    std::remove(path.c_str());
}

// A save that cannot complete keeps the previous file byte for byte.
TEST_F(SettingsFileTest, FailedSaveKeepsThePreviousFile)
{
    change_everything();
    ASSERT_EQ(settings_save(), 0);
    const std::vector<unsigned char> before = raw_bytes(path);
    const std::string temp = path + ".tmp";
    struct Case {
        const char* what;
        std::function<void()> obstruct;
    };
    const Case cases[] = {
        {"a directory in the way of the temporary file", [&] { ASSERT_EQ(mkdir(temp.c_str(), 0755), 0); }},
        {"a full device under the temporary file", [&] { ASSERT_EQ(symlink("/dev/full", temp.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.obstruct();
        options.music_volume = 0;
        std::strcpy(last_replay_name, "Lost");
        EXPECT_EQ(settings_save(), -1);
        EXPECT_EQ(raw_bytes(path), before);
        ASSERT_EQ(settings_load(), 1);
        EXPECT_EQ(options.music_volume, 75);
        EXPECT_STREQ(last_replay_name, "Ada");
        std::remove(temp.c_str()); // removes the directory or the link, whichever is left
    }
}
