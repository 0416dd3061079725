// krestal.ini: defaults for whatever is missing or damaged, a round trip, other sections kept through a
// rewrite, and a rewrite that is all or nothing.
#include "persist/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// Allegro's text format is left at its UTF-8 default: the module reads the file as single bytes itself.
class IniFileTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // nullptr puts the default INI_FILE_NAME back after a test that pointed the path
        // elsewhere, and the settings are reset because every test shares ini_settings.
        ini_set_path(nullptr);
        ini_set_defaults(&ini_settings);
    }

    // Loads `text` as krestal.ini and gives the scale it read.
    static int scale_read_from(const std::string& text)
    {
        write_text(INI_FILE_NAME, text);
        // -99 lies outside the scales read here, so a load that left the field alone would show.
        ini_settings.display.scale = -99;
        ini_load();
        return ini_settings.display.scale;
    }

    static int save_scale(int scale)
    {
        ini_settings.display.scale = scale;
        // Gives ini_save's result: 0 when the file was written and -1 when it was not.
        return ini_save();
    }

    static bool exists(const char* path)
    {
        struct stat st;
        // lstat rather than stat, so a dangling link or a pipe still counts as present.
        return lstat(path, &st) == 0;
    }
};

TEST_F(IniFileTest, AMissingFileGivesTheDefaultsAndIsNotCreated)
{
    // The 5 set beforehand shows that the load overwrites the field even when there is no file.
    ini_settings.display.scale = 5;
    ini_load();
    EXPECT_EQ(ini_settings.display.scale, INI_SCALE_FITS);
    EXPECT_FALSE(exists(INI_FILE_NAME));
}

TEST_F(IniFileTest, EveryWholeScaleIsReadAndAnythingElseGivesTheLargestThatFits)
{
    struct Case {
        std::string text;
        int scale;
    };
    // Names and values are trimmed and matched in any case, and CRLF ends a line; a value must be
    // plain digits from 0 to 8, so signs, hex, trailing letters, decimals, an overflow or an empty
    // value read as 0, as do a key outside [display] and a file over INI_FILE_MAX_BYTES. The s
    // suffix keeps the NUL bytes in that case's text, which also reads as 0.
    const Case cases[] = {
        {"[display]\nscale = 0\n", 0},
        {"[display]\nscale = 1\n", 1},
        {"[display]\nscale=8\n", 8},
        {"  [display]  \n  scale   =   4  \n", 4},
        {"[DISPLAY]\nSCALE = 6\n", 6},               // names in any case
        {"[display]\r\nscale = 3\r\n", 3},           // written on another system
        {"# made by hand\n[display]\nscale = 2", 2}, // comment, and no newline at the end
        {"[display]\nscale = 9\n", 0},               // past the largest scale
        {"[display]\nscale = -1\n", 0},
        {"[display]\nscale = +2\n", 0},
        {"[display]\nscale = 0x3\n", 0},
        {"[display]\nscale = 3x\n", 0},
        {"[display]\nscale = 2.5\n", 0},
        {"[display]\nscale = 99999999999999999999999\n", 0},
        {"[display]\nscale =\n", 0},
        {"[display]\nscale\n", 0},
        {"scale = 3\n", 0}, // outside its section
        {"[other]\nscale = 3\n", 0},
        {"[display\nscale = 3\n", 0}, // the section never opened
        {"", 0},
        {"\n\n\n", 0},
        {"\xff\xfe\x00\x01[display]\x00scale = 3\n"s, 0},
        {"[display]\n\xfd\xa8\xa8\xa8\xa8\xa8 = 1\nscale = 3\n", 3},            // stray six-byte sequences, as
        {"[display]\nscale = \xfd\x80\x80\x80\x80\x80\n", 0},                   // single bytes
        {"[display]\nscale = 5", 5},                                            // no end of line: no read past it
        {std::string(INI_FILE_MAX_BYTES, '#') + "\n[display]\nscale = 3\n", 0}, // too large to read
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale_read_from(c.text), c.scale) << c.text;
}

TEST_F(IniFileTest, ABinaryOrOddlyShapedFileNeverStopsTheGame)
{
    std::string noise;
    // A fixed seed makes the same noise on every run: mostly the characters ini lines are built
    // from, with an arbitrary byte added about one step in sixteen.
    unsigned state = 12345;
    for (int i = 0; i < INI_FILE_MAX_BYTES; ++i) {
        state = state * 1103515245u + 12345u;
        noise += "[]=\n #ab"[(state >> 16) % 8];
        if ((state >> 8) % 16 == 0)
            noise += char(state >> 24);
    }
    // With an even INI_FILE_MAX_BYTES of N, the key = value shape is N/2 + 1 + N/2 - 2 = N - 1
    // bytes, like the two runs of one character, so each stays just below the size the previous
    // test refuses.
    const std::string shapes[] = {
        noise.substr(0, INI_FILE_MAX_BYTES),
        std::string(INI_FILE_MAX_BYTES / 2, 'k') + "=" + std::string(INI_FILE_MAX_BYTES / 2 - 2, 'v'),
        std::string(INI_FILE_MAX_BYTES - 1, '['),
        std::string(INI_FILE_MAX_BYTES - 1, '\n'),
    };
    for (const std::string& text : shapes) {
        // Whatever the load made of the noise, the save must succeed and the written file must
        // read back 3, so a rewrite never carries the damage forward.
        EXPECT_EQ(scale_read_from(text), INI_SCALE_FITS);
        EXPECT_EQ(save_scale(3), 0);
        const std::string written = read_text(INI_FILE_NAME);
        EXPECT_EQ(scale_read_from(written), 3) << written.size() << written.substr(0, 300);
    }
}

TEST_F(IniFileTest, ThePlacesAFileCannotBeReadFromGiveTheDefaults)
{
    // A directory by that name can't be read as a file, and rmdir succeeding afterwards shows that
    // the load put nothing inside it.
    ASSERT_EQ(mkdir(INI_FILE_NAME, 0755), 0);
    ini_load();
    EXPECT_EQ(ini_settings.display.scale, INI_SCALE_FITS);
    ASSERT_EQ(rmdir(INI_FILE_NAME), 0);
    // A pipe would wait forever for a writer: it is never opened.
    ASSERT_EQ(mkfifo(INI_FILE_NAME, 0644), 0);
    ini_load();
    EXPECT_EQ(ini_settings.display.scale, INI_SCALE_FITS);
}

TEST_F(IniFileTest, EveryScaleSavedIsReadBack)
{
    // Each scale from INI_SCALE_FITS to INI_SCALE_MAX is saved and read back in turn, each save
    // replacing the last; the text check after the loop shows the last one, INI_SCALE_MAX, written
    // as 8.
    for (int scale = INI_SCALE_FITS; scale <= INI_SCALE_MAX; ++scale) {
        ASSERT_EQ(save_scale(scale), 0);
        ini_settings.display.scale = -99;
        ini_load();
        EXPECT_EQ(ini_settings.display.scale, scale);
    }
    const std::string text = read_text(INI_FILE_NAME);
    EXPECT_NE(text.find("[display]\nscale = 8\n"), std::string::npos) << text;
}

TEST_F(IniFileTest, ARewriteKeepsWhatOtherBuildsWrote)
{
    write_text(INI_FILE_NAME, "# by hand\n"
                              "version = 2\n"
                              "[friends]\n"
                              "server = http://localhost:8080/board\n"
                              "name = Some Player\n"
                              "[display]\n"
                              "vsync = 1\n"
                              "scale = 2\n"
                              "[Friends]\n"
                              "name = shadowed by the first spelling\n"
                              "NAME = shadowed in another case\n"
                              "[sound]\n"
                              "volume = 200\n");
    ASSERT_EQ(save_scale(5), 0);
    // The first comment becomes the fixed header and the other comment lines go; keys before any
    // section stay at the top; a blank line comes before each section; the later [Friends]
    // vanishes, its keys shadowed by [friends] since names match in any case; scale changes in
    // place; and the missing [leaderboard] is added with its defaults.
    EXPECT_EQ(read_text(INI_FILE_NAME),
              "# Krestal's settings beside tower.cfg. The game rewrites this file: comments go, other sections stay.\n"
              "version = 2\n"
              "\n[friends]\n"
              "server = http://localhost:8080/board\n"
              "name = Some Player\n"
              "\n[display]\n"
              "vsync = 1\n"
              "scale = 5\n"
              "\n[sound]\n"
              "volume = 200\n"
              "\n[leaderboard]\n"
              "server = \n"
              "send = ask\n"
              "ca_file = \n");
}

TEST_F(IniFileTest, TheLeaderboardSectionTakesGoodValuesAndDefaultsTheRest)
{
    struct Case {
        std::string text;
        const char* server;
        int send;
        const char* ca_file;
    };
    // Only an http or https address with a host, no space and not overlong is kept; send takes
    // always, never or ask in any case; anything else gives the defaults, and a server key under
    // [display] counts for nothing.
    const Case cases[] = {
        {"", "", INI_SEND_ASK, ""},
        {"[leaderboard]\nserver = http://127.0.0.1:8470\nsend = always\n", "http://127.0.0.1:8470", INI_SEND_ALWAYS,
         ""},
        {"[leaderboard]\nserver = https://board.example/krestal/\nsend = NEVER\nca_file = /tmp/ca.pem\n",
         "https://board.example/krestal/", INI_SEND_NEVER, "/tmp/ca.pem"},
        {"[leaderboard]\nserver = ftp://board.example\nsend = sometimes\n", "", INI_SEND_ASK, ""},
        {"[leaderboard]\nserver = http://\nsend = 1\n", "", INI_SEND_ASK, ""},
        {"[leaderboard]\nserver = http:///path\n", "", INI_SEND_ASK, ""},
        {"[leaderboard]\nserver = http://a b\n", "", INI_SEND_ASK, ""},
        {"[leaderboard]\nserver = http://" + std::string(300, 'a') + "\n", "", INI_SEND_ASK, ""},
        {"[display]\nserver = http://127.0.0.1:1\n", "", INI_SEND_ASK, ""},
    };
    for (const Case& c : cases) {
        // Starting from stale values shows that the load sets all three fields even when the file
        // has no [leaderboard] section.
        ini_settings.leaderboard = IniLeaderboard{"stale", -1, "stale"};
        scale_read_from(c.text);
        EXPECT_EQ(ini_settings.leaderboard.server, c.server) << c.text;
        EXPECT_EQ(ini_settings.leaderboard.send, c.send) << c.text;
        EXPECT_EQ(ini_settings.leaderboard.ca_file, c.ca_file) << c.text;
    }
}

TEST_F(IniFileTest, TheLeaderboardSettingsAreSavedAndReadBack)
{
    ini_settings.leaderboard = IniLeaderboard{"https://board.example:8443", INI_SEND_NEVER, "/etc/board-ca.pem"};
    ASSERT_EQ(save_scale(3), 0);
    // Resetting to the defaults before reading back shows that the three values come from the
    // file, not from memory.
    ini_set_defaults(&ini_settings);
    EXPECT_EQ(scale_read_from(read_text(INI_FILE_NAME)), 3);
    EXPECT_EQ(ini_settings.leaderboard.server, "https://board.example:8443");
    EXPECT_EQ(ini_settings.leaderboard.send, INI_SEND_NEVER);
    EXPECT_EQ(ini_settings.leaderboard.ca_file, "/etc/board-ca.pem");
}

TEST_F(IniFileTest, ARewrittenFileReadsBackAsTheSameFile)
{
    // Lines Allegro reads in its own ways: a section line with a key's shape, names starting with '#'
    // or '=', names with spaces, the same names in another case.
    const char* const texts[] = {
        "[display]\nscale = 3\n",
        "[a]\n[ = #hidden]\nk=v\n[#x]\nj=w\n",
        "[b]\n=value without a name\nname with spaces = v\n#comment = 1\n",
        "[]\nroot = 1\n[display]\n[display]\nscale=1\nSCALE=2\n",
        "[display]\nvsync = 1\n[sound]\nvolume = 3\n", // no scale yet, and no blank line before the next section
        "[display]\n[x]\n",
        "[a]:k = v\n[display]\nx = 1\n[b]:k = w\n[y]\n",
    };
    for (const char* text : texts) {
        write_text(INI_FILE_NAME, text);
        ASSERT_EQ(save_scale(4), 0);
        const std::string once = read_text(INI_FILE_NAME);
        // The second save reads the file the first one wrote, so equal text shows the rewrite
        // leaves its own output unchanged.
        ASSERT_EQ(save_scale(4), 0);
        EXPECT_EQ(read_text(INI_FILE_NAME), once) << text;
        EXPECT_EQ(scale_read_from(once), 4) << once;
    }
}

TEST_F(IniFileTest, AFailedSaveKeepsTheOldFileAndLeavesNothingBehind)
{
    const std::string old_text = "[display]\nscale = 2\n[leaderboard]\nname = kept\n";
    write_text(INI_FILE_NAME, old_text);
    const std::string temp = std::string(INI_FILE_NAME) + ".tmp";
    // The save writes to INI_FILE_NAME.tmp first; with a directory there it fails before the real
    // file is touched.
    ASSERT_EQ(mkdir(temp.c_str(), 0755), 0); // the file beside it cannot be written
    EXPECT_EQ(save_scale(7), -1);
    EXPECT_EQ(read_text(INI_FILE_NAME), old_text);
    ASSERT_EQ(rmdir(temp.c_str()), 0);
    ASSERT_EQ(symlink("elsewhere", temp.c_str()), 0); // a planted link is not followed
    EXPECT_EQ(save_scale(7), -1);
    EXPECT_EQ(read_text(INI_FILE_NAME), old_text);
    EXPECT_FALSE(exists("elsewhere"));
    ASSERT_EQ(unlink(temp.c_str()), 0);

    // Written whole, then the rename fails: no temporary file stays.
    ASSERT_EQ(mkdir("folder.ini", 0755), 0);
    write_text("folder.ini/inside", "x");
    // A directory that is not empty can't be replaced by a file, so the rename is the step that
    // fails.
    ini_set_path("folder.ini");
    EXPECT_EQ(save_scale(7), -1);
    EXPECT_FALSE(exists("folder.ini.tmp"));
    // Gives -1 too, since no file can be made in a folder that does not exist.
    ini_set_path("no_such_folder/krestal.ini");
    EXPECT_EQ(save_scale(7), -1);

    // Back on the default path the save works, and no .tmp is left beside the file afterwards.
    ini_set_path(nullptr);
    EXPECT_EQ(save_scale(7), 0);
    EXPECT_FALSE(exists(temp.c_str()));
    EXPECT_EQ(scale_read_from(read_text(INI_FILE_NAME)), 7);
}

TEST_F(IniFileTest, TheGamesOwnConfigurationIsUntouched)
{
    // Allegro's drivers read the current configuration; the game's must be the same after a load and a
    // save, and so must the text format.
    const char game_config[] = "[display]\nscale = 6\n[sound]\ndigi_card = 0\n";
    set_config_data(game_config, int(sizeof game_config - 1));
    write_text(INI_FILE_NAME, "[display]\nscale = 2\n");
    // The load reads 2 from krestal.ini, not the 6 in Allegro's current configuration, so the
    // module reads the file itself.
    ini_load();
    EXPECT_EQ(ini_settings.display.scale, 2);
    ASSERT_EQ(save_scale(3), 0);
    EXPECT_EQ(get_config_int("display", "scale", -1), 6);
    EXPECT_STREQ(get_config_string("sound", "digi_card", ""), "0");
    EXPECT_EQ(get_uformat(), U_UTF8); // the file is read as single bytes, then the format put back
    // The configuration is emptied so later tests don't inherit this one's data.
    set_config_data("", 0);
}

TEST(IniParseWhole, TakesPlainDigitsWithinTheBoundsOnly)
{
    struct Case {
        const char* text;
        int lowest, highest;
        bool taken;
        int value;
    };
    // Digits only, leading zeros allowed, bounds inclusive: 08 is 8, 2147483647 is taken and one
    // past it refused, and signs, spaces and overflow are refused.
    const Case cases[] = {
        {"0", 0, 8, true, 0},
        {"8", 0, 8, true, 8},
        {"08", 0, 8, true, 8},
        {"9", 0, 8, false, 0},
        {"0", 1, 8, false, 0},
        {"", 0, 8, false, 0},
        {" 1", 0, 8, false, 0},
        {"1 ", 0, 8, false, 0},
        {"-0", 0, 8, false, 0},
        {"2147483647", 0, 2147483647, true, 2147483647},
        {"2147483648", 0, 2147483647, false, 0},
        {"99999999999999999999", 0, 8, false, 0},
    };
    for (const Case& c : cases) {
        // -7 is left in place on every refusal, so a refused text never writes the output.
        int value = -7;
        EXPECT_EQ(ini_parse_whole(c.text, c.lowest, c.highest, &value), c.taken) << c.text;
        EXPECT_EQ(value, c.taken ? c.value : -7) << c.text;
    }
}

} // namespace
