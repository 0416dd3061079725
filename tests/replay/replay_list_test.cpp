// The browser's list: what a folder lists, the four orders, values read once, the capacity.
#include "replay/replay_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "persist/replay_file.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

// Each test runs inside its own fresh temporary folder with Allegro started headless, so relative
// paths such as "r" and "many" are made there and removed with it.
class ReplayListTest : public TempDirTest {
protected:
    // Saves a minimal replay in which only score, combo and floor differ between files, so these
    // three header fields alone decide the score, combo and floor orders checked below.
    static void save(const std::string& path, int32_t score, int32_t combo, int32_t floor)
    {
        Replay* r = replay_create(2);
        std::strcpy(r->player_name, "P");
        r->score = score;
        r->combo = combo;
        r->floor = floor;
        r->steps[0] = {INPUT_REPLAY_END, 0};
        ASSERT_EQ(replay_save(path.c_str(), r, 2, 1), 0);
        replay_free(r);
    }

    // A folder a player may have: replays, a damaged one, foreign files, folders, a pipe.
    void make_fixture()
    {
        ASSERT_EQ(mkdir("r", 0755), 0);
        save("r/bravo.krp", 500, 3, 40);
        save("r/Alpha.krp", 900, 2, 10);
        // The upper-case extension is still listed as a replay in every expected order, so the
        // scan matches the extension regardless of case.
        save("r/charlie.KRP", 100, 9, 20);
        save("r/delta.krp", 300, 1, 90);
        // Damaged: the score was edited, so the checksum no longer fits; still listed with its score.
        std::vector<unsigned char> b = raw_bytes("r/delta.krp");
        b[REPLAY_AT_SCORE + 1] = 0x02; // 300 (0x12C) becomes 0x22C = 556
        write_text("r/damaged.krp", std::string(b.begin(), b.end()));
        // A .krp name over content that is not a replay is absent from every expected list, unlike
        // damaged.krp, whose bytes still decode.
        write_text("r/foreign.krp", "this is not a replay at all, it is some other file");
        // The same text the crowded-folder test writes into listed .krp files, so notes.txt is
        // left out for its extension alone.
        write_text("r/notes.txt", "KRP130");
        ASSERT_EQ(mkdir("r/sub", 0755), 0);
        ASSERT_EQ(mkdir("r/Empty", 0755), 0);
        // A FIFO is absent from the lists; a scan that opened it to read would wait for a writer.
        ASSERT_EQ(mkfifo("r/pipe.krp", 0644), 0);
    }

    static Names names(const ReplayList& list)
    {
        Names out;
        for (const ReplayListEntry& e : list.entries)
            out.push_back(replay_list_name(e));
        return out;
    }
};

// Folders come first in every order. Worked ties: by combo, damaged and delta both hold 1 (damaged
// copies delta), and by floor both hold 90, and each tie falls back to name order, damaged before
// delta. By score: 900, 556, 500, 300, 100.
TEST_F(ReplayListTest, ListsFoldersThenReplaysInEachOrder)
{
    make_fixture();
    struct Case {
        int32_t key;
        Names expected;
    };
    const Case cases[] = {
        {SORT_BY_NAME, {"..", "Empty", "sub", "Alpha.krp", "bravo.krp", "charlie.KRP", "damaged.krp", "delta.krp"}},
        {SORT_BY_SCORE, {"..", "Empty", "sub", "Alpha.krp", "damaged.krp", "bravo.krp", "delta.krp", "charlie.KRP"}},
        {SORT_BY_COMBO, {"..", "Empty", "sub", "charlie.KRP", "bravo.krp", "Alpha.krp", "damaged.krp", "delta.krp"}},
        {SORT_BY_FLOOR, {"..", "Empty", "sub", "damaged.krp", "delta.krp", "bravo.krp", "charlie.KRP", "Alpha.krp"}},
    };
    // One list reused across all four scans, so each scan must replace the previous entries rather
    // than append to them.
    ReplayList list;
    for (const Case& c : cases) {
        replay_list_scan(&list, "r", c.key);
        EXPECT_EQ(names(list), c.expected) << "sort key " << c.key;
    }
    // After the loop the list holds the floor order, where damaged.krp sits at index 3 with its
    // edited score although its checksum no longer fits.
    ASSERT_EQ(list.entries.size(), 8u);
    EXPECT_EQ(list.entries[0].path, "r/..");
    EXPECT_TRUE(list.entries[0].is_parent && list.entries[0].is_directory);
    EXPECT_TRUE(list.entries[2].is_directory && !list.entries[2].is_parent);
    EXPECT_FALSE(list.entries[3].is_directory);
    EXPECT_EQ(list.entries[3].path, "r/damaged.krp");
    EXPECT_EQ(list.entries[3].score, 556);
}

TEST_F(ReplayListTest, SortingUsesTheValuesOfTheScanNotTheFilesOfNow)
{
    make_fixture();
    ReplayList list;
    replay_list_scan(&list, "r", SORT_BY_SCORE);
    const Names before = names(list);
    // Rewriting charlie and deleting bravo leave the order unchanged, so sorting reads no files
    // and uses only the values taken at scan time.
    save("r/charlie.KRP", 99999, 99, 999); // changed on disk after the scan
    std::remove("r/bravo.krp");
    replay_list_sort(&list, SORT_BY_SCORE);
    EXPECT_EQ(names(list), before);
}

TEST_F(ReplayListTest, AFolderThatCannotBeReadGivesAnEmptyList)
{
    ReplayList list;
    for (const char* unreadable : {"missing", "", "file.krp"}) {
        // Seeds a stale entry each round to show that a failed scan clears the list; "missing"
        // does not exist, "" is an empty path, and file.krp is a file rather than a folder.
        list.entries.push_back(ReplayListEntry{"old", 0, 0, 0, 0, 0});
        write_text("file.krp", "x");
        replay_list_scan(&list, unreadable, SORT_BY_NAME);
        EXPECT_TRUE(list.entries.empty()) << unreadable;
    }
}

TEST_F(ReplayListTest, ACrowdedFolderListsItsCapacityAndKeepsItsParent)
{
    ASSERT_EQ(mkdir("many", 0755), 0);
    for (int i = 0; i < REPLAY_LIST_CAPACITY + 100; i++)
        write_text("many/" + std::to_string(i) + ".krp", "KRP130");
    ReplayList list;
    replay_list_scan(&list, "many", SORT_BY_FLOOR);
    // No folders are here, so the capacity is filled by the ".." entry plus capacity minus one
    // replays; ".." stays first even under the floor order.
    ASSERT_EQ(list.entries.size(), std::size_t(REPLAY_LIST_CAPACITY));
    EXPECT_TRUE(list.entries[0].is_parent);
}

} // namespace
