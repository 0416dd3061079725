// The end of a recorded game: the initials entry tick by tick, the title and the start-floor unlock.
#include "game/end_of_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One tick of the entry: a typed key (0 none) and what is held.
struct Tick {
    int typed;
    InputBits bits;
    bool del = false;
    bool backspace = false;
};

std::string letters(const InitialsEntry& e) { return std::string(e.letters, 3); }

// Runs the ticks as the entry does: typed keys only while entering, then the held controls.
int run(InitialsEntry& e, const std::vector<Tick>& ticks)
{
    int n = 0;
    for (const Tick& t : ticks) {
        if (e.state <= 0)
            break;
        if (t.typed && e.state == INITIALS_ENTERING)
            initials_type(e, t.typed);
        initials_tick(e, InitialsHeld{t.bits, t.del, t.backspace});
        n++;
    }
    return n;
}

std::vector<Tick> repeat(Tick t, int n) { return std::vector<Tick>(n, t); }

const Tick NOTHING{0, 0};
const Tick JUMP{0, INPUT_JUMP};
const Tick LEFT{0, INPUT_LEFT};
const Tick RIGHT{0, INPUT_RIGHT};

TEST(EndOfGame, ThreeJumpsEnterThreeAsAndTheEntryEnds18TicksLater)
{
    InitialsEntry e = initials_start();
    run(e, {NOTHING, JUMP, NOTHING, JUMP, NOTHING, JUMP}); // the first tick shows the cursor in the first letter
    EXPECT_EQ(letters(e), "AAA");
    EXPECT_EQ(e.index, 3);
    EXPECT_EQ(e.state, INITIALS_LAST - 1);
    EXPECT_EQ(run(e, repeat(NOTHING, 40)), 18);
    EXPECT_EQ(e.state, 0);
    char name[8];
    initials_name(e, name);
    EXPECT_EQ(std::string(name, 8), std::string("AAA\0\0\0\0\0", 8));
}

TEST(EndOfGame, TypedKeys)
{
    struct Case {
        const char* typed;
        const char* expected; // letters once typed
        int index;
    };
    const Case cases[] = {
        {"xyz", "XYZ", 3},  {"X!.", "X!.", 3}, // capitals stay capitals, as do "." and "!"
        {"a@b", "ABB", 2},                     // the at sign does nothing; the letter being edited shows the cursor
        {"1 #", "A..", 0},                     // not among the typed signs
        {"\x08", "A..", 0},                    // a typed Backspace acts through the key state only
    };
    for (const Case& c : cases) {
        InitialsEntry e = initials_start();
        std::vector<Tick> ticks;
        for (const char* p = c.typed; *p; p++)
            ticks.push_back({static_cast<unsigned char>(*p), 0});
        run(e, ticks);
        EXPECT_EQ(letters(e), c.expected) << c.typed;
        EXPECT_EQ(e.index, c.index) << c.typed;
    }
    // Once the third letter is in, typing changes nothing.
    InitialsEntry e = initials_start();
    run(e, {{'x', 0}, {'y', 0}, {'z', 0}, {'q', 0}});
    EXPECT_EQ(letters(e), "XYZ");
}

TEST(EndOfGame, HeldControlsRepeatAndTheStepBack)
{
    // RIGHT held moves one sign every 8 ticks and wraps from the step-back sign to A.
    InitialsEntry e = initials_start();
    run(e, repeat(RIGHT, 17));
    EXPECT_EQ(e.cursor, 3);
    e.cursor = INITIALS_BACK;
    e.delay = 0;
    run(e, {RIGHT});
    EXPECT_EQ(e.cursor, 0);
    run(e, {NOTHING, LEFT}); // and back from A to the step-back sign
    EXPECT_EQ(e.cursor, INITIALS_BACK);

    // JUMP on the step-back sign at the first letter does nothing but wait 100 ticks.
    run(e, {NOTHING, JUMP});
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(e.delay, 99);
    EXPECT_EQ(e.letters[0], '\xA4');

    // At the second letter it steps back; Backspace held steps back again every 8 ticks.
    e = initials_start();
    run(e, {{'k', 0}, {'o', 0}});
    e.cursor = INITIALS_BACK;
    run(e, {NOTHING, JUMP, NOTHING});
    EXPECT_EQ(e.index, 1);
    EXPECT_EQ(letters(e), "K\xA4.");
    e = initials_start();
    run(e, {{'k', 0}, {'o', 0}, NOTHING});
    Tick backspace{0, 0, false, true};
    run(e, repeat(backspace, 9));
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(letters(e), "O.."); // the first letter now shows the cursor, still on the O
}

TEST(EndOfGame, SteppingBackDuringTheCountdownStaysInsideTheLetters)
{
    InitialsEntry e = initials_start();
    run(e, {{'a', 0}, {'b', 0}, {'c', 0}});
    Tick del{0, 0, true, false};
    run(e, {del});
    EXPECT_EQ(e.index, 2);
    EXPECT_EQ(letters(e), "ABC");               // the letter being edited shows the cursor again
    EXPECT_EQ(run(e, repeat(NOTHING, 40)), 17); // the countdown goes on regardless
}

TEST(EndOfGame, TitleAndUnlock)
{
    char title[32];
    const std::pair<int, const char*> titles[] = {
        {4, " COMBO"}, {1, "SCORE "}, {3, "SCORE  FLOOR "}, {7, "SCORE  FLOOR  COMBO"}};
    for (const auto& t : titles) {
        end_of_game_title(t.first, title, sizeof title);
        EXPECT_STREQ(title, t.second);
    }
    struct Case {
        int32_t max_start_floor, floor;
        int unlocked;
    };
    const Case cases[] = {
        {0, 250, 2}, {2, 250, -1}, {0, 99, -1}, {8, 1234, 9}, {9, 5000, -1}, {3, 1000, 9}, {1, 200, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(end_of_game_unlock(c.max_start_floor, c.floor), c.unlocked) << c.max_start_floor << " " << c.floor;
}

} // namespace
