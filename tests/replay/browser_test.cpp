// The browser's cursor, thumb, joystick repeat, folder changes and frame.
#include "replay/browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "persist/options.h"
#include "render/fake_data.h"

namespace {

// Each call moves list_cursor by one and returns 1 only if it moved, and first_visible follows so
// the cursor stays on the page; down on the last entry does not move but shows the last full page,
// 30 entries less 10 rows giving 20.
TEST(BrowserCursor, UpAndDownScrollAndStaySafeOnAnyList)
{
    enum Key { UP, DOWN };
    struct Case {
        const char* what;
        int count, rows;
        BrowserView start;
        Key key;
        BrowserView expected;
        int moved;
    };
    const Case cases[] = {
        {"down inside the page", 30, 10, {3, 0, 10}, DOWN, {4, 0, 10}, 1},
        {"down on the last visible row scrolls one", 30, 10, {9, 0, 10}, DOWN, {10, 1, 10}, 1},
        {"down on the last entry shows the last page", 30, 10, {29, 5, 10}, DOWN, {29, 20, 10}, 0},
        {"up above the first visible row scrolls one", 30, 10, {12, 12, 10}, UP, {11, 11, 10}, 1},
        {"up on the first entry", 30, 10, {0, 0, 10}, UP, {0, 0, 10}, 0},
        {"down on a short list's last entry", 3, 10, {2, 0, 10}, DOWN, {2, 0, 10}, 0},
        {"down on an empty list", 0, 10, {0, 0, 10}, DOWN, {0, 0, 10}, 0},
        {"up on an empty list", 0, 10, {0, 0, 10}, UP, {0, 0, 10}, 0},
    };
    for (const Case& c : cases) {
        BrowserView v = c.start;
        const int moved = c.key == UP ? replay_browser_up(&v, c.count) : replay_browser_down(&v, c.count);
        EXPECT_EQ(moved, c.moved) << c.what;
        EXPECT_EQ(v.list_cursor, c.expected.list_cursor) << c.what;
        EXPECT_EQ(v.first_visible, c.expected.first_visible) << c.what;
    }
}

// A cursor past the end restarts at 0,0; a cursor that still fits keeps its place while
// first_visible drops so the page ends at the last entry, 15 - 10 = 5.
TEST(BrowserCursor, AfterAScanTheCursorIsInsideTheList)
{
    struct Case {
        const char* what;
        int count;
        BrowserView start, expected;
    };
    const Case cases[] = {
        {"unchanged", 30, {12, 5, 10}, {12, 5, 10}},
        {"the selected last entry was deleted", 29, {29, 20, 10}, {0, 0, 10}},
        {"the list shrank below the view", 15, {14, 10, 10}, {14, 5, 10}},
        {"the folder is empty", 0, {4, 2, 10}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        BrowserView v = c.start;
        replay_browser_keep_inside(&v, c.count);
        EXPECT_EQ(v.list_cursor, c.expected.list_cursor) << c.what;
        EXPECT_EQ(v.first_visible, c.expected.first_visible) << c.what;
    }
}

// The expected numbers fit a 266-pixel track: height is 266 * 10 / count, truncated, and top
// spreads first over count - 10 across the track above the thumb, so 40 from 15 gives (266 - 66) *
// 15 / 30 = 100, and 30 from 10 gives height 88 and top 178 * 10 / 20 = 89.
TEST(BrowserThumb, ShowsTheVisibleShareAndReachesTheEndOfTheTrack)
{
    struct Case {
        int count, first;
        BrowserThumb expected;
    };
    const Case cases[] = {
        {5, 0, {0, 266}},                      // the list fits: the whole track
        {10, 0, {0, 266}},   {40, 0, {0, 66}}, // a quarter visible
        {40, 15, {100, 66}},                   // halfway
        {40, 30, {200, 66}},                   // the last page: top + height is the track's end
        {30, 10, {89, 88}},                    // 10/30: a real division, not 0
    };
    for (const Case& c : cases) {
        const BrowserThumb t = replay_browser_thumb(BrowserView{c.first, c.first, 10}, c.count);
        EXPECT_EQ(t.top, c.expected.top) << c.count << " entries from " << c.first;
        EXPECT_EQ(t.height, c.expected.height) << c.count << " entries from " << c.first;
    }
}

// The starting delay swallows a control already held as the browser opens; after a release a press
// acts at once and then once every 20 passes, so 45 held passes act at 0, 20 and 40.
TEST(BrowserJoystick, AHeldControlActsOnceThenEveryTwentyPasses)
{
    int delay = BROWSER_JOYSTICK_START;
    // Held as the browser opens: nothing until it is let go.
    for (int pass = 0; pass < 100; pass++)
        EXPECT_EQ(replay_browser_joystick_step(&delay, 1), 0);
    EXPECT_EQ(replay_browser_joystick_step(&delay, 0), 0);
    std::string acts;
    for (int pass = 0; pass < 45; pass++)
        acts += replay_browser_joystick_step(&delay, 1) ? 'x' : '.';
    EXPECT_EQ(acts, "x" + std::string(19, '.') + "x" + std::string(19, '.') + "x....");
    replay_browser_joystick_step(&delay, 0);
    EXPECT_EQ(replay_browser_joystick_step(&delay, 1), 1); // a new press acts at once
}

TEST(BrowserFolders, EnteringAndTheFileSelectorKeepTheFolderWithinItsSize)
{
    // A function-local static installs Allegro only once however many tests reach here.
    static const int started = install_allegro(SYSTEM_NONE, &errno, atexit);
    (void)started;
    char directory[REPLAY_DIRECTORY_SIZE] = "replays";
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    ASSERT_EQ(replay_browser_enter(directory, "replays/sub"), 1);
    // A relative path is made absolute from the working folder.
    EXPECT_EQ(std::string(directory), std::string(cwd) + "/replays/sub");
    struct Case {
        const char* path;
        const char* expected;
    };
    // Entering normalises the path: "." and empty parts drop, ".." removes the part before it but
    // stops at the root, and no trailing slash is kept.
    const Case cases[] = {
        {"/a/b/sub/..", "/a/b"}, {"/a/./b//c/", "/a/b/c"}, {"/..", "/"}, {"/a/..", "/"}, {"//", "/"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(replay_browser_enter(directory, c.path), 1) << c.path;
        EXPECT_STREQ(directory, c.expected) << c.path;
    }

    // One character longer than the folder buffer: both calls refuse it, as they refuse a
    // selection with no folder part, and leave directory unchanged.
    const std::string deep = "/" + std::string(REPLAY_DIRECTORY_SIZE, 'd');
    std::strcpy(directory, "replays");
    EXPECT_EQ(replay_browser_enter(directory, deep.c_str()), 0);
    EXPECT_EQ(replay_browser_take_selection(directory, (deep + "/x.krp").c_str()), 0);
    EXPECT_EQ(replay_browser_take_selection(directory, "x.krp"), 0); // no folder part
    EXPECT_STREQ(directory, "replays");

    // A selection keeps its folder part up to and including the last slash, unlike entering, which
    // drops the trailing slash.
    ASSERT_EQ(replay_browser_take_selection(directory, "/home/p/replays/best/x.krp"), 1);
    EXPECT_STREQ(directory, "/home/p/replays/best/");
    ASSERT_EQ(replay_browser_take_selection(directory, "/home/p/other/"), 1);
    EXPECT_STREQ(directory, "/home/p/other/");
}

class BrowserDraw : public ::testing::Test {
protected:
    fake_data::Fixture data;
    BITMAP* target = create_bitmap_ex(8, 640, 480);
    ~BrowserDraw() override { destroy_bitmap(target); }

    // Folder entries come first, then files, named r/e0, r/e1 and so on; the second field is 1
    // only for the folder entries.
    static ReplayList list_of(int folders, int files)
    {
        ReplayList list;
        for (int i = 0; i < folders + files; i++)
            list.entries.push_back(ReplayListEntry{"r/e" + std::to_string(i), uint8_t(i < folders), 0, 0, 0, 0});
        return list;
    }
    int count(int x0, int y0, int x1, int y1, int colour)
    {
        return fake_data::count_colour(target, x0, y0, x1, y1, colour);
    }
};

// Only the current sort key's marker is drawn, as the 64 pixels of an 8x8 object in its fake
// colour, 100 plus its object number; the other three squares stay empty.
TEST_F(BrowserDraw, TheMarkerOfTheSortKeyAndTheBarOfTheCursorRow)
{
    struct Marker {
        int32_t key;
        int object, dx, dy;
    };
    const Marker markers[] = {{SORT_BY_NAME, 83, 321, 274},
                              {SORT_BY_SCORE, 84, 355, 274},
                              {SORT_BY_COMBO, 81, 355, 286},
                              {SORT_BY_FLOOR, 82, 321, 286}};
    const ReplayList list = list_of(2, 40);
    const int x = BROWSER_X, y = BROWSER_Y, h = text_height(font);
    const int mid = makecol(155, 155, 155);
    for (const Marker& m : markers) {
        browser_sort_key = m.key;
        clear_bitmap(target);
        replay_browser_draw(target, nullptr, list, BrowserView{5, 3, 10}, x, y);
        for (const Marker& other : markers)
            EXPECT_EQ(count(x + other.dx, y + other.dy, x + other.dx + 7, y + other.dy + 7, 100 + other.object),
                      other.key == m.key ? 64 : 0)
                << "marker " << other.object << " with sort key " << m.key;
        // The cursor's entry 5 is the third row: its bar starts at the text's left, in mid.
        EXPECT_EQ(getpixel(target, x + 7, y + 32 + 2 * h), mid);
        EXPECT_NE(getpixel(target, x + 7, y + 32 + 1 * h), mid);
        EXPECT_NE(getpixel(target, x + 7, y + 32 + 3 * h), mid);
    }
    // browser_sort_key is a global option, so it goes back to sorting by name for the tests that
    // follow.
    browser_sort_key = SORT_BY_NAME;
}

} // namespace
