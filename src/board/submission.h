#pragma once
// A submitted replay file judged: decoded, played again, and stored when its header tells the truth.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/db.h"

// The largest body the board reads for a replay (any real replay is far smaller).
constexpr std::size_t SUBMISSION_MAX_BYTES = 1 << 20;

struct Submission {
    int status;         // 201 stored, 400 not a replay, 409 a duplicate, 422 does not re-simulate
    std::string reason; // for the refusals: what was wrong, in words
    BoardEntry entry;   // 201: the stored entry with its ranks
};

// Judges `file` and stores it in `db` when it holds, accepted at Unix time `now`. The game is played
// on the calling thread (checks take turns process-wide). Database failures are thrown.
Submission submission_judge(BoardDb& db, const Bytes& file, int64_t now);
// Fills in the entry's rank in every table.
void submission_rank(BoardDb& db, BoardEntry& entry);
