// Entries: names as printable text, and the game key that ignores name and date but nothing else.
#include "board/entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/board_fixture.h"

namespace {

TEST(Entry, TextFieldsBecomeUtf8)
{
    struct Case {
        const char field[32];
        const char* text;
    };
    const Case cases[] = {
        {"Gorvin", "Gorvin"},
        {"<b>&\"'", "<b>&\"'"},                 // markup stays text here; the page escapes it
        {"Jos\xe9", "Jos\xc3\xa9"},             // Latin-1 e acute
        {"a\tb\x1b[31m\x7f\x85", "a?b?[31m??"}, // control characters, DEL and C1 codes
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry_text(c.field, sizeof c.field), c.text) << c.text;
    // A field without its NUL ends with the field.
    char full[32];
    std::memset(full, 'x', sizeof full);
    EXPECT_EQ(entry_text(full, sizeof full), std::string(32, 'x'));
}

TEST(Entry, TheGameKeyIgnoresNameDateAndBytesThatPlayTheSame)
{
    const Bytes file = board_golden("bot_climb_100.krp");
    Replay* base = replay_decode(file.data(), file.size());
    ASSERT_NE(base, nullptr);
    const std::string key = entry_game_key(*base);
    // Boards store this key: a game once on a board keeps it in every later build.
    EXPECT_EQ(key, "392fc3ad4fd43071");
    struct Change {
        const char* what;
        void (*apply)(Replay& r);
        bool same;
    };
    const Change changes[] = {
        {"name", [](Replay& r) { std::strcpy(r.player_name, "Someone Else"); }, true},
        {"date", [](Replay& r) { std::strcpy(r.date, " 1 Jan 2000"); }, true},
        {"score claimed", [](Replay& r) { r.score += 1; }, true},
        {"rejump on by another value", [](Replay& r) { r.rejump = r.rejump ? -1 : 0; }, true},
        {"rejump switched", [](Replay& r) { r.rejump = r.rejump ? 0 : 1; }, false},
        {"seed", [](Replay& r) { r.seed ^= 1; }, false},
        {"a run one tick longer", [](Replay& r) { r.steps[1].repeat++; }, false},
        {"a run's input", [](Replay& r) { r.steps[1].state ^= INPUT_JUMP; }, false},
        {"one step fewer", [](Replay& r) { r.step_count--; }, false},
        // Copies that play the same game are the same game.
        {"bits outside the recorded ones", [](Replay& r) { r.steps[1].state |= 0x64; }, true},
        {"a run of 0 written as -1",
         [](Replay& r) {
             for (int32_t i = 0; i < r.step_count; i++)
                 if (r.steps[i].repeat == 0) {
                     r.steps[i].repeat = -1;
                     return;
                 }
         },
         true},
        {"a run length on the end marker", [](Replay& r) { r.steps[r.step_count - 1].repeat = 7; }, true},
        {"steps after the end marker",
         [](Replay& r) {
             r.steps[r.step_count] = {INPUT_JUMP, 3}; // decoded records keep spare steps
             r.step_count++;
         },
         true},
        {"the end marker moved back", [](Replay& r) { r.steps[r.step_count - 2].state = INPUT_REPLAY_END; }, false},
    };
    for (const Change& c : changes) {
        const Bytes copy = replay_encode(base);
        Replay* r = replay_decode(copy.data(), copy.size());
        c.apply(*r);
        EXPECT_EQ(entry_game_key(*r) == key, c.same) << c.what;
        replay_free(r);
    }
    replay_free(base);
}

} // namespace
