#!/usr/bin/env bash
# The leaderboard set in krestal.ini with "send = always": the game goes to the board as it ends,
# without being chosen, and the after-game menu's item says it was sent; choosing it shows the answer
# and sends nothing more.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/online_lib.sh"
e2e_start
game=$E2E_DIR/game
board_start
printf '[leaderboard]\nserver = %s\nsend = always\n' "$BOARD_URL" >"$game/krestal.ini"

board_game
e2e_wait_log " leaderboard: game sent, rank 1"
log_has "  send to leaderboard selected" && e2e_fail "the game waited to be chosen"
e2e_script "wait 5"
e2e_shot online_always_sent
table=$(board_get "/api/tables/score") || e2e_fail "the board's score table could not be read"
grep -q '"total":1' <<<"$table" || e2e_fail "the board does not list the game: $table"

e2e_step "Sent to Leaderboard: the answer again, nothing sent"
e2e_key Down Down Down Return
e2e_wait_log "  send to leaderboard selected"
e2e_script "wait 5"
e2e_shot online_always_answer
e2e_key Return
[ "$(e2e_log | grep -c "leaderboard: game")" = 1 ] || e2e_fail "the game was sent twice: $(e2e_log | grep leaderboard)"
e2e_key Escape Escape
e2e_wait_menu
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
grep -qxF "send = always" "$game/krestal.ini" || e2e_fail "krestal.ini lost its setting: $(cat "$game/krestal.ini")"
echo PASS
