#!/usr/bin/env bash
# The world tables and the world games, with a real krestal-board on loopback: the tables load at
# start, show on the main screen and are kept in leaderboard.cache; the replay browser's World entry
# lists the board's best game, which is fetched into replays/world/ and watched to its end; with the
# board gone, the game says so and still shows the tables it kept.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/online_lib.sh"
golden=${KRESTAL_GOLDEN_KRP:?replay file of a whole game}
e2e_start
game=$E2E_DIR/game
board_start
board_submit "$golden"

e2e_step "start with the board: the world tables load"
e2e_run --board "$BOARD_URL"
e2e_wait_menu
e2e_wait_log " leaderboard: tables loaded (1 games)"
grep -q "^score 1 " "$game/leaderboard.cache" || e2e_fail "leaderboard.cache holds no score row: $(cat "$game/leaderboard.cache")"
grep -qxF "as_of $(date +%F)" "$game/leaderboard.cache" || e2e_fail "leaderboard.cache is not dated today"
# While the list has not scrolled far, its top shows the last table: WORLD COMBOS.
e2e_script "wait 10"
e2e_shot online_world_tables

e2e_step "Load Replay: the World entry, then the board's best game"
e2e_key Down Return
e2e_wait_log " load replay selected"
e2e_key Return      # World, at the top of the list
e2e_key Down Return # past "..", the first world game
e2e_wait_log " leaderboard: world game saved as replays/world/1.krp"
cmp -s "$golden" "$game/replays/world/1.krp" || e2e_fail "the world game's file is not the one sent"
e2e_wait_log " preparing to show replay"
e2e_script "down Right"
e2e_wait_log "  character fell"
e2e_script "up Right" "press space 1"
e2e_wait_log "  quit from replay after death"
e2e_wait_menu
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"

e2e_step "the board gone: not reachable, the kept tables still show"
kill "$BOARD_PID"; wait "$BOARD_PID" 2>/dev/null; BOARD_PID=""
e2e_run --board "$BOARD_URL"
e2e_wait_menu
e2e_wait_log " leaderboard: not reachable"
e2e_script "wait 10"
e2e_shot online_world_tables_offline
grep -q "^score 1 " "$game/leaderboard.cache" || e2e_fail "the cache was lost while the board was gone"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC offline"
echo PASS
