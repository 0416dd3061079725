#!/usr/bin/env bash
# A game played with keys goes to the leaderboard from the after-game menu: "Send to Leaderboard"
# shows the board's answer, the board lists the game, leaderboard.sent remembers it, and the same
# game is never sent twice.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/online_lib.sh"
e2e_start
game=$E2E_DIR/game
board_start

board_game --board "$BOARD_URL"
e2e_wait_log " leaderboard: tables loaded (0 games)"
e2e_shot online_after_game_menu

e2e_step "Send to Leaderboard"
e2e_key Down Down Down Return
e2e_wait_log "  send to leaderboard selected"
e2e_wait_log " leaderboard: game sent, rank 1"
e2e_script "wait 5"
e2e_shot online_sent_answer
e2e_key Return
table=$(board_get "/api/tables/score") || e2e_fail "the board's score table could not be read"
grep -q '"total":1' <<<"$table" || e2e_fail "the board does not list the game: $table"
[ "$(wc -l < "$game/leaderboard.sent")" = 1 ] || e2e_fail "leaderboard.sent: $(cat "$game/leaderboard.sent")"

e2e_step "the same game again: not sent twice"
e2e_key Return
e2e_wait_count "  send to leaderboard selected" 2
e2e_script "wait 5"
e2e_key Return
[ "$(e2e_log | grep -c "leaderboard: game")" = 1 ] || e2e_fail "the game was sent twice: $(e2e_log | grep leaderboard)"
grep -q " 409 " "$E2E_DIR/board.err" && e2e_fail "the board saw the game twice"

e2e_step "back in the main menu: the tables hold the game"
e2e_key Escape Escape
e2e_wait_log " leaderboard: tables loaded (1 games)"
e2e_wait_menu
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
echo PASS
