// Judging a submission: decode, look for the same game, play it again, store, rank.
#include "board/submission.h"

#include "core/replay_check.h"
#include "core/replay_codec.h"

namespace {

// A refusal carries its status and reason and an empty entry.
Submission refusal(int status, std::string reason) { return Submission{status, std::move(reason), {}}; }

std::string results(int32_t score, int32_t floor, int32_t combo)
{
    return "score " + std::to_string(score) + ", floor " + std::to_string(floor) + ", combo " + std::to_string(combo);
}

// Why a checked replay is refused, in words a player can act on.
std::string check_reason(const ReplayCheck& c, const Replay& r)
{
    std::string reason = replay_verdict_text(c.verdict);
    // Only these two verdicts carry numbers, setting what the server got beside what the file
    // claims; other verdicts are their text alone.
    if (c.verdict == REPLAY_DIFFERS || c.verdict == REPLAY_FALLS_ELSEWHERE)
        reason += ": played again the game gives " + results(c.score, c.floor, c.combo) + " and ends in tick " +
                  std::to_string(c.fall_tick) + "; the file says " + results(r.score, r.floor, r.combo) +
                  " and ends in tick " + std::to_string(c.end_tick);
    return reason;
}

Submission judge_replay(BoardDb& db, const Replay& replay, int64_t now)
{
    const std::string key = entry_game_key(replay);
    // The key is checked before replay_check, so a game sent again is refused without playing it
    // again.
    if (db.has_game(key))
        return refusal(409, "this game is on the board already");
    const ReplayCheck c = replay_check(replay);
    if (c.verdict != REPLAY_MATCHES)
        return refusal(422, check_reason(c, replay));
    Submission s{201, "", entry_from_replay(replay, c.ticks, now)};
    // Stored as the game writes it: bytes trailing the last step are dropped.
    s.entry.id = db.insert(s.entry, key, replay_encode(&replay));
    // An id of 0 means the insert stored nothing; the game's key may have been stored since
    // has_game was asked, and the answer is again 409.
    if (s.entry.id == 0)
        return refusal(409, "this game is on the board already");
    // Ranks are taken after the insert, so the new entry is counted among the rows it is ranked
    // against.
    submission_rank(db, s.entry);
    return s;
}

} // namespace

Submission submission_judge(BoardDb& db, const Bytes& file, int64_t now)
{
    // The decoded replay is owned here and freed on every path, also when judging throws; the
    // exception is then passed on.
    Replay* replay = replay_decode(file.data(), file.size());
    if (replay == nullptr)
        return refusal(400, "not a valid Krestal replay");
    try {
        Submission s = judge_replay(db, *replay, now);
        replay_free(replay);
        return s;
    } catch (...) {
        replay_free(replay);
        throw;
    }
}

void submission_rank(BoardDb& db, BoardEntry& entry)
{
    // Each table is asked for the entry's rank in turn, filling entry.ranks by the table's number.
    for (const BoardTableInfo& t : BOARD_TABLES)
        entry.ranks[t.table] = db.rank(t.table, entry);
}
