// libFuzzer target of the replay check as the leaderboard runs it: any bytes, their checksum made to
// fit so that the fuzzer gets past it, written to a scratch file and loaded with replay_load. A record
// that loads is checked with replay_check and judged with the board's own submission_judge (on a board
// that keeps nothing, so no game is ever a duplicate): the board must take exactly the games the check
// says match, and a match must be the header's own results, ending where the recording ends.
// The board's judging needs only src/board/submission.cpp and entry.cpp, which the build adds to this
// target; the rest of the board (HTTP, databases) stays out of the fuzzing build.
#include <cstring>
#include <string>
#include <vector>

#include "board/submission.h"
#include "core/playback.h"
#include "core/replay_check.h"
#include "persist/replay_file.h"
#include "scratch.h"
#include "support/forged_replay.h"

namespace {

// The most ticks one input may play: about a minute of checking per thousand inputs under the
// sanitizers. Longer games that the check would play (up to PLAYBACK_MAX_TICKS, six hours) are the
// tests' business; a file longer than that is still judged here, since the check refuses it unplayed.
constexpr int64_t FUZZ_MAX_TICKS = 20000;

// A board that stores nothing: every game is new, every insert succeeds, every rank is first.
class NoBoard : public BoardDb {
public:
    int64_t insert(const BoardEntry&, const std::string&, const Bytes&) override { return 1; }
    bool has_game(const std::string&) override { return false; }
    bool find(int64_t, BoardEntry&) override { return false; }
    bool file(int64_t, Bytes&) override { return false; }
    bool media(int64_t, const std::string&, Bytes&) override { return false; }
    void store_media(int64_t, const std::string&, const Bytes&) override {}
    std::vector<BoardEntry> table(BoardTable, int64_t, int64_t) override { return {}; }
    int64_t rank(BoardTable, const BoardEntry&) override { return 1; }
    int64_t count() override { return 0; }
    std::vector<BoardEntry> latest(int64_t) override { return {}; }
    std::vector<BoardEntry> firsts(int64_t) override { return {}; }
    std::vector<BoardEntry> player(const std::string&, int64_t, int64_t) override { return {}; }
    int64_t player_count(const std::string&) override { return 0; }
};

// The ticks the check plays for this record before it stops on its own.
int64_t ticks_to_play(const Replay& r)
{
    const int64_t end = playback_fall_tick(r);
    return end >= 0 ? end : playback_span(r, r.step_count);
}

void check_and_judge(const Replay& r, const std::vector<unsigned char>& bytes)
{
    const std::vector<unsigned char> before = replay_encode(&r);
    const ReplayCheck c = replay_check(r);
    fuzz::expect(std::strcmp(replay_verdict_text(c.verdict), "unknown") != 0, "a verdict without words");
    fuzz::expect(c.ticks <= PLAYBACK_MAX_TICKS, "the check played past its limit");
    fuzz::expect(replay_encode(&r) == before, "the check changed the record it was given");
    if (c.verdict == REPLAY_MATCHES)
        fuzz::expect(c.score == r.score && c.floor == r.floor && c.combo == r.combo && c.fall_tick == c.end_tick &&
                         c.fall_tick == c.ticks,
                     "a match that is not the header's game");
    NoBoard board;
    const Submission s = submission_judge(board, bytes, 0);
    fuzz::expect(s.status == (c.verdict == REPLAY_MATCHES ? 201 : 422), "the board and the check disagree");
    fuzz::expect(s.status == 201 || !s.reason.empty(), "a refusal without a reason");
    if (s.status == 201)
        fuzz::expect(s.entry.score == r.score && s.entry.ticks == c.ticks, "the board's entry is not the game");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start();
    std::vector<unsigned char> bytes(data, data + size);
    forged_seal(bytes);
    fuzz::write_file("input.krp", bytes.data(), bytes.size());
    Replay* r = replay_load("input.krp");
    if (r == nullptr)
        return 0;
    const int64_t ticks = ticks_to_play(*r);
    if (ticks <= FUZZ_MAX_TICKS || ticks > PLAYBACK_MAX_TICKS)
        check_and_judge(*r, bytes);
    replay_free(r);
    return 0;
}
