// Where the game reads its data and keeps the player's files, for a game folder, a read-only copy
// and an install; and the player's folder made on first start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/folders.h"
#include "support/temp_dir.h"

namespace {

// Each row gives the facts folders_choose sees, with "/g/" as the program folder. A writable
// folder with the data beside it is the player's folder and leaves data_dir empty. Otherwise the
// player's folder is XDG_DATA_HOME or HOME/.local/share plus "krestal/". A relative XDG value
// counts as unset, and with no home "/g/" is kept.
TEST(FoldersChoose, FollowsTheLayoutAndTheXdgRules)
{
    struct Case {
        const char* what;
        bool writable, beside;
        const char *install, *xdg, *home;
        const char *data_dir, *player_dir;
    };
    const Case cases[] = {
        {"game folder", true, true, "", "/x", "/h", "", "/g/"},
        {"read-only copy", false, true, "", "", "/h", "/g/", "/h/.local/share/krestal/"},
        {"read-only copy, XDG set", false, true, "", "/x/", "/h", "/g/", "/x/krestal/"},
        {"installed, writable by root", true, false, "/s/", "", "/root", "/s/", "/root/.local/share/krestal/"},
        {"installed, relative XDG ignored", false, false, "/s/", "rel", "/h/", "/s/", "/h/.local/share/krestal/"},
        {"installed, no home", false, false, "/s/", "", "", "/s/", "/g/"},
        {"no data anywhere", false, false, "", "/x", "/h", "", "/g/"},
    };
    for (const Case& c : cases) {
        Folders f = folders_choose({"/g/", c.writable, c.beside, c.install, c.xdg, c.home});
        EXPECT_EQ(f.data_dir, c.data_dir) << c.what;
        EXPECT_EQ(f.player_dir, c.player_dir) << c.what;
    }
}

// Tests move the global `folders` and two environment variables, so SetUp saves them and TearDown
// puts them back before the temporary folder goes.
class FoldersTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        saved = folders;
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as an empty string, and TearDown unsets every variable
            // kept empty.
            env.push_back(v ? v : "");
        }
    }
    void TearDown() override
    {
        folders = saved;
        const char* names[] = {"HOME", "XDG_DATA_HOME"};
        for (int i = 0; i < 2; ++i)
            env[i].empty() ? unsetenv(names[i]) : setenv(names[i], env[i].c_str(), 1);
        TempDirTest::TearDown();
    }
    // An install below dir/usr: the executable's folder and the data folder beside it.
    std::string make_install()
    {
        for (const char* d : {"usr", "usr/games", "usr/share", "usr/share/games", "usr/share/games/krestal",
                              "usr/share/games/krestal/data"})
            mkdir((dir + "/" + d).c_str(), 0755);
        write_text(dir + "/usr/share/games/krestal/data/data.dat", "x");
        // Returns the executable's folder with a trailing slash, not the data folder.
        return dir + "/usr/games/";
    }
    Folders saved;
    std::vector<std::string> env;
};

TEST_F(FoldersTest, LooksAtTheGameFolderAndTheInstall)
{
    // These relative paths and dir + "/game" name the same folder only because the test runs
    // inside dir.
    mkdir("game", 0755);
    mkdir("game/data", 0755);
    write_text("game/data/data.dat", "x");
    // The folder is given without a trailing slash and comes back with one.
    FolderFacts game = folders_look(dir + "/game");
    EXPECT_EQ(game.program_dir, dir + "/game/");
    EXPECT_TRUE(game.data_beside_program);
    EXPECT_TRUE(game.program_dir_writable);
    EXPECT_EQ(game.install_data, "");

    // From dir/usr/games/ the data is found under share/games/krestal and must come back as a
    // plain absolute path.
    FolderFacts installed = folders_look(make_install());
    EXPECT_FALSE(installed.data_beside_program);
    EXPECT_EQ(installed.install_data, dir + "/usr/share/games/krestal/"); // no "../" left in it
}

// With HOME set and XDG_DATA_HOME unset, entering makes HOME/.local/share/krestal/ with a replays
// folder, makes it the working directory and returns 1.
TEST_F(FoldersTest, InstalledGameMakesAndEntersThePlayersFolder)
{
    std::string program = make_install();
    setenv("HOME", (dir + "/home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(folders_enter(program), 1);
    const std::string own = dir + "/home/.local/share/krestal/";
    EXPECT_EQ(folders.player_dir, own);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // getcwd gives no trailing slash, so one is added before comparing.
    EXPECT_EQ(std::string(cwd) + "/", own);
    struct stat st;
    ASSERT_EQ(stat((own + "replays").c_str(), &st), 0);
    // The folder itself is stat'ed last so that st holds its mode, not that of replays.
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u); // the player's files are private

    // The player's own character folder wins over a bundled one of the same name; others are bundled.
    mkdir("characters", 0755);
    mkdir("characters/mine", 0755);
    write_text("characters/mine/mine.txt", "x");
    // Relative because the player's folder is now the working directory; the bundled one comes
    // back absolute.
    EXPECT_EQ(folders_character_dir("mine"), "characters/mine/");
    EXPECT_EQ(folders_character_dir("gorvin"), dir + "/usr/share/games/krestal/characters/gorvin/");
    EXPECT_EQ(folders_data_path("data/data.dat"), dir + "/usr/share/games/krestal/data/data.dat");
}

// XDG_DATA_HOME names a file, so the krestal folder below it cannot be made: folders_enter returns
// 0 and the program's folder becomes the player's folder.
TEST_F(FoldersTest, UnusablePlayersFolderFallsBackToTheProgramsFolder)
{
    std::string program = make_install();
    write_text(dir + "/blocker", "a file where the folder should be");
    setenv("XDG_DATA_HOME", (dir + "/blocker").c_str(), 1);
    EXPECT_EQ(folders_enter(program), 0);
    EXPECT_EQ(folders.player_dir, program);
    EXPECT_EQ(folders.data_dir, dir + "/usr/share/games/krestal/"); // the data is still found
}

} // namespace
