#include "replay/after_game.h"

// Until the menu is built the game goes back to the main screen, as choosing "Main Menu" would.
int after_game_menu() { return 0; }
