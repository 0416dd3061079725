#pragma once
// The main loop between start-up and shutdown.

// Runs until the player leaves the game.
void run_main_menu();
