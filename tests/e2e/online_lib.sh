# Leaderboard helpers for end-to-end tests, sourced after lib.sh:
#   board_start          krestal-board (KRESTAL_BOARD) on a free loopback port with an SQLite file in
#                        the test's folder; sets BOARD_URL and BOARD_PID
#   board_get PATH       the board's answer to GET PATH
#   board_submit FILE    sends a replay file with the replay tool, as a player would from the shell
# The board is stopped on exit with the rest.
BOARD_PID=""
BOARD_URL=""

board_start() {
    local out=$E2E_DIR/board.out
    "${KRESTAL_BOARD:?krestal-board}" --host 127.0.0.1 --port 0 --database "$E2E_DIR/board.db" \
        --replay-tool "$E2E_DIR/game/krestal-replay" >"$out" 2>"$E2E_DIR/board.err" &
    BOARD_PID=$!
    e2e_until "the board never listened" grep -q "listening on" "$out"
    BOARD_URL=$(grep -o "http://[0-9.]*:[0-9]*" "$out" | head -1)
}

board_get() { curl -sf --max-time 5 "$BOARD_URL$1"; }

board_submit() {
    "$E2E_DIR/game/krestal-replay" submit "$1" --server "$BOARD_URL" >/dev/null || e2e_fail "the board did not take $1"
}

board_cleanup() {
    [ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null
    e2e_cleanup
}
trap board_cleanup EXIT
