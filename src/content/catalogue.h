#pragma once
// The catalogue of usable characters found under characters/ at start-up.
#include <allegro.h>

constexpr int CATALOGUE_NAME_MAX = 63; // longest folder name kept: the name must fit the options' 64-byte field

struct CharacterEntry {
    BITMAP* preview;   // frame 0, owned by the entry
    int valid;         // 1 when preview is present
    char name[128];    // folder name
    int from_datafile; // 0 sheet mode, 1 datafile mode
    PALETTE palette;   // entry 0 black
};

struct CharacterCatalogue {
    CharacterEntry* entries; // room for every candidate folder; the first `count` are filled
    int count;               // usable characters
    int selected;            // entry the next game loads
};

extern CharacterCatalogue catalogue; // built by start-up, freed by shutdown

// Lists characters/ in name order (ignoring case) and keeps every character whose preview loads; 1 when at least one is
// usable.
int catalogue_scan();
// Selects the entry whose name equals `name` ignoring case; the first entry when none matches.
void catalogue_select_by_name(const char* name);
// Destroys every preview and frees the entry array (the shell logs the step).
void catalogue_free();
