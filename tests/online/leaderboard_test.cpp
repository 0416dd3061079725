// The game's side of the leaderboard against a fake board: the tables arrive, are kept in the cache and
// logged; a sent game is remembered when the board answered for good (taken or refused), and left to
// be sent again when the board was busy or failed.
#include "online/leaderboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "online/fake_board.h"
#include "persist/ini_file.h"
#include "persist/replay_file.h"
#include "support/temp_folder.h"

namespace {

const std::string GOLDEN = std::string(KRESTAL_SOURCE_DIR) + "/tests/replays/golden_game.krp";
// The fake board answers every GET with this one-entry page, so each table fetched holds that
// single row.
const char PAGE[] = R"({"entries":[{"id":3,"player_name":"Ann","score":900,"floor":40,"combo":7}]})";

class LeaderboardTest : public TempFolderTest {
protected:
    // The client is stopped before the base class tears its folder down.
    void TearDown() override
    {
        leaderboard_stop();
        TempFolderTest::TearDown();
    }

    // Picks answers up as the game's loop does, until `done` holds (false after ten seconds).
    template <class Done>
    static bool poll_until(Done done)
    {
        // 1000 rounds of 10 ms make the ten seconds, and done() is checked once more after the
        // loop so that an answer from the last poll still counts.
        for (int i = 0; i < 1000 && !done(); i++) {
            leaderboard_poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

TEST_F(LeaderboardTest, TheTablesArriveAndAreKeptAndLogged)
{
    FakeBoard board([](const httplib::Request&, httplib::Response& res) { res.set_content(PAGE, "application/json"); });
    leaderboard_start(board.server().url, INI_SEND_ASK, "");
    // tables_waiting falling to 0 marks every table request as answered; table 2 can be checked by
    // name because each table got the same page.
    ASSERT_TRUE(poll_until([] { return leaderboard.tables_waiting == 0; }));
    ASSERT_EQ(leaderboard.world.tables[0].size(), 1u);
    EXPECT_EQ(leaderboard.world.tables[2][0].name, "Ann");
    WorldTables cached;
    // The cache is looked up by the board's URL, so this succeeds only if the client saved what it
    // fetched under that server.
    EXPECT_TRUE(board_files_cache_load(BOARD_CACHE_FILE, board.server().url, &cached));
    EXPECT_NE(read_text("log.txt").find(" leaderboard: tables loaded (1 games)\n"), std::string::npos);
}

TEST_F(LeaderboardTest, AGameIsRememberedOnlyWhenTheBoardAnsweredForGood)
{
    struct Case {
        int status;
        const char* body;
        SendOutcome outcome;
        bool remembered;
        const char* log_line;
    };
    // 201 ranks the game and 409 or 422 refuse it for good, so those are remembered; 503 (busy)
    // and 500 (failed) leave it to be sent again, and the 422 reason from the body reaches the
    // log.
    const Case cases[] = {
        {201, R"({"id":1,"ranks":{"score":2,"floor":1,"combo":1}})", SEND_RANKED, true,
         " leaderboard: game sent, rank 2\n"},
        {409, "{}", SEND_REFUSED, true, " leaderboard: game refused: already on the board\n"},
        {422, R"({"reason":"ends on floor 3"})", SEND_REFUSED, true, " leaderboard: game refused: ends on floor 3\n"},
        {503, "{}", SEND_BUSY, false, " leaderboard: game refused: the board is busy\n"},
        {500, "{}", SEND_UNREACHABLE, false, " leaderboard: not reachable\n"},
    };
    // The checksum comes from the replay file itself and the replay is freed at once; that
    // checksum is what marks the game in the sent list.
    Replay* golden = replay_load(GOLDEN.c_str());
    ASSERT_NE(golden, nullptr);
    const uint32_t checksum = golden->checksum;
    replay_free(golden);
    for (const Case& c : cases) {
        // c is captured by reference and outlives the board, which is destroyed at the end of each
        // pass; table requests always get 200 and PAGE, and only the POST gets the case's status.
        FakeBoard board([&c](const httplib::Request& req, httplib::Response& res) {
            res.status = req.method == "POST" ? c.status : 200;
            res.set_header("Retry-After", "60"); // longer than the client waits: answered at once
            res.set_content(req.method == "POST" ? c.body : PAGE, "application/json");
        });
        // Removing the sent list makes each case start with no game remembered from the case
        // before.
        std::remove(BOARD_SENT_FILE);
        leaderboard_start(board.server().url, INI_SEND_ASK, "");
        ASSERT_TRUE(leaderboard_send(GOLDEN.c_str(), checksum)) << c.status;
        EXPECT_FALSE(leaderboard_send(GOLDEN.c_str(), checksum)) << "sent while being sent";
        ASSERT_TRUE(poll_until([] { return leaderboard.send == BOARD_TASK_DONE; })) << c.status;
        EXPECT_EQ(leaderboard.answer.outcome, c.outcome) << c.status;
        EXPECT_EQ(leaderboard_was_sent(checksum), c.remembered) << c.status;
        EXPECT_EQ(board_files_sent_load(BOARD_SENT_FILE).size(), c.remembered ? 1u : 0u) << c.status;
        // A game that was not remembered can be sent once more, and that send starts another task,
        // so the loop waits for it and for the tables before stopping.
        EXPECT_EQ(leaderboard_send(GOLDEN.c_str(), checksum), !c.remembered) << c.status;
        EXPECT_NE(read_text("log.txt").find(c.log_line), std::string::npos) << c.status;
        poll_until([] { return leaderboard.send == BOARD_TASK_DONE && leaderboard.tables_waiting == 0; });
        // Stopping here, before the board goes out of scope, lets the next case start fresh with
        // its own board.
        leaderboard_stop();
    }
}

} // namespace
