#pragma once
// The replay browser's list of one folder: its sub-folders and replay files, sorted, with the header
// values of every replay read once per scan, so a file that changes later cannot upset the order.
#include <cstdint>
#include <string>
#include <vector>

constexpr int REPLAY_LIST_CAPACITY = 1024;  // entries listed at most; the rest of a larger folder is left out
constexpr int64_t REPLAY_LIST_WORLD = -1;   // world_id of the "World" entry
constexpr int REPLAY_DIRECTORY_SIZE = 1024; // bytes of the folder text, its NUL included

// Sort keys, as the settings file stores them.
constexpr int32_t SORT_BY_NAME = 1;
constexpr int32_t SORT_BY_SCORE = 2;
constexpr int32_t SORT_BY_COMBO = 3;
constexpr int32_t SORT_BY_FLOOR = 4;

struct ReplayListEntry {
    std::string path;     // folder + "/" + file name
    uint8_t is_directory; // 1 for a folder (the parent included)
    uint8_t is_parent;    // 1 for ".."
    int32_t score;        // header values of a replay file as the scan read them; 0 when unreadable
    int32_t combo;
    int32_t floor;
    int64_t world_id = 0; // a world game's id on the leaderboard (path: its player's name), REPLAY_LIST_WORLD
                          // for the "World" entry that lists them; 0 for a file or folder
};

struct ReplayList {
    std::vector<ReplayListEntry> entries; // folders first, then replay files; at most REPLAY_LIST_CAPACITY
};

// Rebuilds the list from `directory`: every folder but ".", every ordinary file ending in ".krp" (any
// letter case) that does not start with another magic; pipes, devices and sockets are never listed.
// A folder that cannot be read gives an empty list. Sorts by `sort_key`.
void replay_list_scan(ReplayList* list, const char* directory, int32_t sort_key);
// Folders first (the parent first of all, then by name in any letter case), then replay files by
// `sort_key`: name, or score, combo or floor highest first; equal values by name.
void replay_list_sort(ReplayList* list, int32_t sort_key);
// Empties the list.
void replay_list_clear(ReplayList* list);
// The file-name part of an entry's path.
const char* replay_list_name(const ReplayListEntry& entry);
