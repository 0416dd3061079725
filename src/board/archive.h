#pragma once
// The board's games kept outside its database: an export writes every entry's replay file (ID.krp) and
// the list of the entries (entries.json) into a folder; an import judges each of those files again,
// as a submission is judged, and stores those that hold with the time they were first accepted. An
// import into a board that has the games already adds nothing.
#include <cstddef>
#include <string>
#include <vector>

#include "board/db.h"

constexpr char ARCHIVE_LIST[] = "entries.json";
constexpr std::size_t ARCHIVE_LIST_MAX_BYTES = 256u << 20; // a longer list is refused unread

struct ArchiveReport {
    std::size_t stored = 0;            // exported, or imported as new entries
    std::size_t present = 0;           // import: games the board had already
    std::vector<std::string> refusals; // import: "ID.krp: reason" for each file refused
    std::string error;                 // why the whole export or import failed; empty when it did not
};

// Writes every entry of `db` into `folder` (made when missing). Database failures are thrown.
ArchiveReport archive_export(BoardDb& db, const std::string& folder);
// Judges and stores every entry listed in `folder`, in the order of their old ids so that ties keep
// their order. Database failures are thrown.
ArchiveReport archive_import(BoardDb& db, const std::string& folder);
