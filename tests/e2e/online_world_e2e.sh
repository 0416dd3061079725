#!/usr/bin/env bash
# The world tables and the world games, with a real krestal-board on loopback: the tables load at
# start, show on the main screen and are kept in leaderboard.cache; the replay browser's World entry
# lists the board's best game, which is fetched into replays/world/ and watched to its end; with the
# board gone, the game says so and still shows the tables it kept. A board that hands out a file that
# is no replay sees it refused with a message, and nothing is kept.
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
e2e_step "a board whose world game is no replay"
python3 -c '
import http.server, sys
class Board(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.endswith(".krp"):
            body = b"not a replay at all" * 10
        else:
            body = b"{\"entries\":[{\"id\":7,\"player_name\":\"Mal\",\"score\":9,\"floor\":9,\"combo\":9}]}"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Board)
print(server.server_address[1], flush=True)
server.serve_forever()
' >"$E2E_DIR/fake.port" &
FAKE_PID=$!
trap 'kill $FAKE_PID 2>/dev/null; board_cleanup' EXIT
e2e_until "the fake board never listened" test -s "$E2E_DIR/fake.port"
e2e_run --board "http://127.0.0.1:$(cat "$E2E_DIR/fake.port")"
e2e_wait_menu
e2e_wait_log " leaderboard: tables loaded (1 games)"
e2e_key Down Return
e2e_wait_log " load replay selected"
e2e_key Return Down Return
e2e_wait_log " leaderboard: world game 7 refused: not a valid replay"
e2e_script "wait 5"
e2e_shot online_world_refused
e2e_key Return Escape
[ -e "$game/replays/world/7.krp" ] && e2e_fail "the file that is no replay was kept"
e2e_wait_menu
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after the refused file"
echo PASS
