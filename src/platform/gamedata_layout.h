#pragma once
// The layout of the game's datafile (data/data.dat): what each object index holds. The game reads the
// objects by these indices and the data-set generator writes them in this order, from this one header.
// Object indices of data/data.dat.
namespace gd {
constexpr int PALETTE = 0;
constexpr int BRICK = 1;
constexpr int BROWSER_FRAME = 2;
constexpr int ICON_NO = 3;
constexpr int ICON_YES = 4;
constexpr int CLOCK_FACE = 5;
constexpr int CLOCK_HAND = 6;
constexpr int COMBO_BADGE = 7;
constexpr int COMBO_FILL = 8; // 16x100
constexpr int COMBO_FRAME = 9;
constexpr int PLATFORM_FIRST = 10; // three per graphics band: left end, middle (one column), right end
constexpr int FONT_MENU = 43;
constexpr int FONT_TITLE = 44;
constexpr int FONT_SMALL = 45;
constexpr int GAME_OVER_PANEL = 46;
constexpr int LOGO_FIRST = 47; // 47, 48, 49
constexpr int INITIALS_PANEL = 50;
constexpr int FUN_MODE_PICTURE = 51;
constexpr int HIGHSCORE_PANEL = 52;
constexpr int HURRY_BANNER = 53;
constexpr int INSTRUCTIONS = 54; // 640x480
constexpr int MENU_CURSOR = 55;
constexpr int PANEL_BACKGROUND = 56;
constexpr int BROWSER_PICTURE = 57;
constexpr int PRAISE_FIRST = 58;       // 58 good .. 67 unbelievable
constexpr int WALL = 68;               // repeats every 124 rows
constexpr int SIGN_FIRST = 69;         // 69..79, one per graphics band
constexpr int BROWSER_ICON_FIRST = 80; // 80..84
constexpr int PARTICLE_FIRST = 85;     // 85..92, colours 0..7
constexpr int MENU_TOP_PICTURE = 93;
constexpr int BACKGROUND = 94; // 640x480
constexpr int REPLAY_PANEL = 95;
constexpr int REPLAY_ICON_LEFT = 96;
constexpr int REPLAY_ICON_RIGHT = 97;
constexpr int REPLAY_ICON_JUMP = 98;
constexpr int OBJECT_COUNT = 99;
} // namespace gd
