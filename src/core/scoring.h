#pragma once
// Floors, combos and the praise word: 10 points a floor plus the square of every finished combo.
#include <cstdint>

#include "core/player.h"
#include "core/tower.h"

struct Game;

struct PraiseWord {
    int level;
    int lowest_floors; // smallest combo of this level
    const char* word;
    int object;    // GameData object of the word's picture, 58 + level
    int voice;     // index into the bank's combo voices
    int particles; // firework sparks with Eye Candy Lots
};

constexpr int PRAISE_LEVELS = 10;
extern const PraiseWord PRAISE_WORDS[PRAISE_LEVELS];

constexpr int COMBO_TICKS = 100;         // time from one multi-floor landing to the next
constexpr int PRAISE_TICKS = 80;         // how long a praise word shows
constexpr int PRAISE_ZOOM_GROW = 3277;   // 16.16 per tick while growing
constexpr int PRAISE_ZOOM_SHRINK = 6554; // 16.16 per tick while shrinking

// The praise word of a game.
struct Praise {
    int32_t timer; // ticks the word still shows, 0 none
    int32_t zoom;  // 16.16 scale of the word
    int32_t level; // level of the word showing; its picture is PRAISE_WORDS[level].object
};

// Praise level of a combo of that many floors.
int praise_level_of(int floors);
// The shown score: 10 per floor plus the combo points.
int score_shown(const Player& p);
// Counts the floor under a standing character: combos grow, end or start here.
void count_floor(Player& p, const TowerLayout& tower);
// One tick of the game's combo timer; a finished chain of two or more jumps scores and is praised.
void combo_countdown(Game& game, int eye_candy);
// Starts the praise word, voice and (Eye Candy Lots, level 3 up) firework for a combo of that many floors.
void praise_combo(Game& game, int floors, int eye_candy);
// One tick of the praise word's zoom.
void praise_step(Praise& praise);
