// Floors and combos: counting landings, the combo timer, scores, the praise word and its firework.
#include "core/scoring.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/cue_recorder.h"
#include "core/game.h"

namespace {

// The character stands in slot 2 (y 431); the slot's row number says which floor that is.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tower_clear(t);
        p = Player{};
        p.y = 431.0;
        cue_recorder_start(game);
    }
    void stand_on(int floor) { t.rows[2].number = 5 * floor + 1; }
    // One tick as the play loop runs it: countdown first, then the floor count of a standing character.
    void tick(int floor, int eye_candy = 0)
    {
        stand_on(floor);
        combo_countdown(game, eye_candy);
        count_floor(p, t);
    }
    void ticks(int n, int floor)
    {
        for (int i = 0; i < n; ++i)
            tick(floor);
    }
    Game game{};
    TowerLayout& t = game.tower;
    Player& p = game.player;
    Praise& praise = game.praise;
};

} // namespace

TEST_F(ComboTest, ThreeJumpsOfEightFloorsScoreSixtyFour)
{
    tick(0);
    tick(2);
    EXPECT_EQ(p.combo_timer, 100);
    ticks(30, 2);
    tick(5);
    ticks(98, 5); // the 100th tick after a landing is too late (see below)
    tick(8);
    EXPECT_EQ(p.combo_floors, 8);
    EXPECT_EQ(p.combo_jumps, 3);
    ticks(20, 8);
    tick(9); // one floor: the combo ends in the next tick
    EXPECT_EQ(p.combo_timer, 1);
    EXPECT_EQ(p.score, 0);
    tick(9);
    EXPECT_EQ(p.combo_timer, 0);
    EXPECT_EQ(p.score, 64);
    EXPECT_EQ(p.last_combo, 8);
    EXPECT_EQ(p.best_combo, 8);
    EXPECT_EQ(score_shown(p), 90 + 64);
    EXPECT_EQ(praise.level, 1);
    EXPECT_EQ(praise.timer, 80);
    ASSERT_EQ(cue_recorder_heard.size(), 1u);
    EXPECT_EQ(cue_recorder_heard[0].cue, CUE_COMBO_VOICE_0 + 1);
}

TEST_F(ComboTest, SingleJumpsAndLateLandingsScoreNothing)
{
    tick(0);
    tick(3);
    ticks(150, 3);
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(praise.timer, 0);

    // The second multi-floor landing 99 ticks after the first extends; after 100 or 101 it starts anew.
    struct Case {
        int gap;
        int combo_floors;
        int combo_jumps;
    };
    const Case cases[] = {{99, 4, 2}, {100, 2, 1}, {101, 2, 1}};
    for (const Case& c : cases) {
        p = Player{};
        p.y = 431.0;
        tick(0);
        tick(2);
        ticks(c.gap - 1, 2);
        tick(4);
        EXPECT_EQ(p.combo_floors, c.combo_floors) << c.gap;
        EXPECT_EQ(p.combo_jumps, c.combo_jumps) << c.gap;
        EXPECT_EQ(p.combo_timer, 100);
    }
    EXPECT_EQ(p.score, 0);
}

TEST_F(ComboTest, LandingLowerEndsTheComboAndLowersTheScore)
{
    p.floor = 6;
    tick(8);
    ticks(10, 8);
    tick(10);
    EXPECT_EQ(score_shown(p), 100);
    tick(8);
    EXPECT_EQ(p.floor, 8);
    EXPECT_EQ(p.combo_timer, 1);
    EXPECT_EQ(score_shown(p), 80);
    tick(8);
    EXPECT_EQ(p.score, 16);
    EXPECT_EQ(p.best_combo, 4);
}

TEST_F(ComboTest, PraiseLevelsAndFirework)
{
    struct Case {
        int floors;
        int level;
        int sparks_lots; // with Eye Candy Lots
    };
    const Case cases[] = {{4, 0, 0},    {6, 0, 0},    {7, 1, 0},     {14, 1, 0},    {15, 2, 0},
                          {24, 2, 0},   {25, 3, 16},  {49, 4, 32},   {50, 5, 48},   {99, 6, 64},
                          {100, 7, 80}, {199, 8, 96}, {200, 9, 112}, {5000, 9, 112}};
    for (const Case& c : cases) {
        EXPECT_EQ(praise_level_of(c.floors), c.level) << c.floors;
        for (int eye_candy : {0, 1, 2}) {
            particles_clear(game.particles);
            cue_recorder_heard.clear();
            praise_combo(game, c.floors, eye_candy);
            int live = 0;
            for (const Particle& s : game.particles.slots)
                live += s.life != 0;
            EXPECT_EQ(live, eye_candy == 0 ? c.sparks_lots : 0) << c.floors;
            EXPECT_EQ(praise.level, c.level);
            EXPECT_EQ(praise.timer, 80);
            EXPECT_EQ(praise.zoom, 0);
            ASSERT_EQ(cue_recorder_heard.size(), 1u);
            EXPECT_EQ(cue_recorder_heard[0].cue, CUE_COMBO_VOICE_0 + c.level);
        }
    }
}

TEST_F(ComboTest, PraiseWordZoomsInStaysAndShrinks)
{
    praise_combo(game, 10, 2);
    std::vector<int> zoom;
    while (praise.timer != 0) {
        praise_step(praise);
        zoom.push_back(praise.zoom);
    }
    ASSERT_EQ(zoom.size(), 80u);
    EXPECT_EQ(zoom[19], 20 * 3277);
    EXPECT_EQ(zoom[70], 20 * 3277); // held for 51 ticks
    EXPECT_EQ(zoom[79], 20 * 3277 - 9 * 6554);
}
