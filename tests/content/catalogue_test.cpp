// The character catalogue: which folders count, their order, selection by name, failures.
#include "content/catalogue.h"

#include <cstring>

#include "content/fixture.h"
#include "persist/options.h"
#include "platform/folders.h"

namespace {

class CatalogueTest : public CharacterFolderTest {
protected:
    void TearDown() override
    {
        // Freeing the catalogue after each test keeps one test's entries out of the next.
        catalogue_free();
        CharacterFolderTest::TearDown();
    }

    // A definition naming a one-frame sheet is enough for the catalogue to list the character as
    // valid.
    static void make_usable(const std::string& name)
    {
        make_character(name, "[frames] sheet.pcx\n");
        write_sheet("characters/" + name + "/sheet.pcx", row_width(1), ROW_HEIGHT, row_of_frames(1));
    }

    static void scan_with_saved_name(const char* saved, int expected_result)
    {
        // Saves the name as the selected character, cut to the field's size by snprintf, then
        // scans; an ASSERT failing here only leaves this helper.
        snprintf(options.character, sizeof options.character, "%s", saved);
        ASSERT_EQ(catalogue_scan(), expected_result);
    }
};

TEST_F(CatalogueTest, OnlyFoldersWithTheirOwnDefinitionFileAreCandidates)
{
    // With no character folders the scan returns 0 and lists nothing.
    scan_with_saved_name("", 0);
    EXPECT_EQ(catalogue.count, 0);

    make_usable(".hidden");
    mkdir("characters/nameless", 0755);
    write_text("characters/nameless/other.txt", "[frames] sheet.pcx\n");
    write_text("characters/loose.txt", "[frames] sheet.pcx\n");
    make_usable(std::string(CATALOGUE_NAME_MAX + 1, 'n'));
    // A hidden folder, a folder with no definition of its own, a loose file and a name one byte
    // over the limit are all skipped, so the scan still fails.
    scan_with_saved_name("", 0);

    make_usable(std::string(CATALOGUE_NAME_MAX, 'n'));
    scan_with_saved_name("", 1);
    ASSERT_EQ(catalogue.count, 1);
    EXPECT_EQ(strlen(catalogue.entries[0].name), static_cast<size_t>(CATALOGUE_NAME_MAX));
}

TEST_F(CatalogueTest, UsableCharactersInNameOrderWithPreviewAndPalette)
{
    make_usable("bravo");
    make_usable("alpha");
    // The broken character sits between usable ones; it is logged as an error and left out of the
    // list.
    make_character("broken", "[frames] missing.pcx\n");
    make_usable("charlie");
    scan_with_saved_name("", 1);
    ASSERT_EQ(catalogue.count, 3);
    const char* names[] = {"alpha", "bravo", "charlie"};
    for (int i = 0; i < 3; ++i) {
        const CharacterEntry& e = catalogue.entries[i];
        EXPECT_STREQ(e.name, names[i]);
        EXPECT_EQ(e.valid, 1);
        ASSERT_NE(e.preview, nullptr);
        EXPECT_EQ(e.preview->w, 4);
        EXPECT_EQ(e.from_datafile, 0);
        EXPECT_EQ(e.palette[0].r + e.palette[0].g + e.palette[0].b, 0);
        // Entry 255's green is 63 - 255 / 4 = 63 - 63 = 0 in integer arithmetic.
        EXPECT_EQ(e.palette[255].g, 63 - 255 / 4);
    }
    // Only the broken character raises an alert.
    EXPECT_EQ(captured_alerts.size(), 1u);
    const std::string log = read_text("log.txt");
    EXPECT_NE(log.find(" alpha: ok\n"), std::string::npos);
    EXPECT_NE(log.find(" broken: error\n"), std::string::npos);
}

TEST_F(CatalogueTest, SavedNameSelectsIgnoringCaseOrFallsBackToTheFirst)
{
    make_usable("alpha");
    make_usable("Bravo");
    make_usable("charlie");
    struct Case {
        const char* saved;
        int selected;
    };
    // Matching ignores case, and an unknown or empty name selects entry 0.
    const Case cases[] = {{"charlie", 2}, {"bRAVO", 1}, {"CHARLIE", 2}, {"nobody", 0}, {"", 0}};
    for (const Case& c : cases) {
        scan_with_saved_name(c.saved, 1);
        EXPECT_EQ(catalogue.selected, c.selected) << c.saved;
        // Selecting by name after each scan moves the selection back to entry 0.
        catalogue_select_by_name("alpha");
        EXPECT_EQ(catalogue.selected, 0);
    }
}

TEST_F(CatalogueTest, EveryCandidateFailingLeavesNoCharacter)
{
    make_character("one", "[frames] missing.pcx\n");
    make_character("two", "[datafile] ../escape.dat\n");
    make_character("three", "comment only\n");
    scan_with_saved_name("one", 0);
    EXPECT_EQ(catalogue.count, 0);
    // Three candidates fail but only two alerts come, since a definition with no key is skipped
    // without one.
    EXPECT_EQ(captured_alerts.size(), 2u);
}

// An installed game: the bundled characters of the data folder join the player's own; a name in both
// is listed once and loaded from the player's folder.
TEST_F(CatalogueTest, InstalledGameListsBundledAndOwnCharactersOnce)
{
    make_usable("alpha");
    make_usable("shared");
    mkdir("share", 0755);
    // Moves the usable characters into the data folder and starts a new player folder.
    ASSERT_EQ(rename("characters", "share/characters"), 0);
    mkdir("characters", 0755);
    make_usable("bravo");
    make_character("shared", "[frames] missing.pcx\n"); // the player's broken copy shadows the bundled one
    const Folders saved = folders;
    // The data folder is restored right after the scan; a failing ASSERT inside the helper only
    // leaves the helper, so the restore still runs.
    folders.data_dir = dir + "/share/";
    scan_with_saved_name("", 1);
    folders = saved;
    // The player's broken "shared" hides the bundled good one, so only two characters are listed.
    ASSERT_EQ(catalogue.count, 2);
    EXPECT_STREQ(catalogue.entries[0].name, "alpha");
    EXPECT_STREQ(catalogue.entries[1].name, "bravo");
    const std::string log = read_text("log.txt");
    EXPECT_NE(log.find(" shared: error\n"), std::string::npos);
    EXPECT_EQ(log.find(" shared: ok\n"), std::string::npos);
    // The first and last matches sit at the same place, so the line is logged once.
    EXPECT_EQ(log.find(" shared: error\n"), log.rfind(" shared: error\n")); // listed once
}

} // namespace
