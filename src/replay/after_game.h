#pragma once
// The after-game menu of a recorded game. It lives beside the replay files because most of what it
// does is about the game just recorded: watching "replays/last_game.krp" again and saving a copy of it
// under a name the player chooses.

// Runs after a recorded game outside fun mode; 1 for "Play Again", 0 for "Main Menu".
int after_game_menu();
