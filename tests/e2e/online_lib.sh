# Leaderboard helpers for end-to-end tests, sourced after lib.sh:
#   board_start          krestal-board (KRESTAL_BOARD) on a free loopback port with an SQLite file in
#                        the test's folder; sets BOARD_URL and BOARD_PID
#   board_get PATH       the board's answer to GET PATH
#   board_submit FILE    sends a replay file with the replay tool, as a player would from the shell
#   board_game ARGS...   starts the game with ARGS and plays a game with keys to its after-game menu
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

# The climb play_e2e.sh makes: a fixed clock gives the second game a tower that JUMP held alone climbs
# until the tower moves by itself and carries the character off; a first game is left at once. The
# tables are seeded low, so the game asks for initials as every such game does.
board_game() {
    local clock_second straight_seed jump_ticks
    ( cd "$E2E_DIR" && "${KRESTAL_INSPECT:?}" cfg-low "$E2E_DIR/game/tower.cfg" ) || e2e_fail "cannot seed tower.cfg"
    read -r clock_second straight_seed jump_ticks <<<"$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" straight-tower 1790000000)"
    [ "$jump_ticks" ] || e2e_fail "no start gives a tower to climb straight up"
    LD_PRELOAD=${KRESTAL_FIXED_CLOCK:?} KRESTAL_FIXED_TIME=$clock_second e2e_run "$@"
    e2e_wait_menu
    e2e_step "a first game left at once, then the climbing game"
    e2e_key Return
    e2e_wait_log " play started"
    e2e_key Escape Escape
    e2e_wait_log "  game quit from esc pause"
    e2e_key Return
    e2e_wait_count " play started" 2
    e2e_hold space "$(awk -v t="$jump_ticks" 'BEGIN { print t / 50 }')"
    E2E_TIMEOUT=120 e2e_wait_count "  character fell" 1
    e2e_script "wait 300" "press space 1"
    e2e_wait_count " play ended" 2
    e2e_wait_log "  typing initials"
    e2e_key a b c
    e2e_wait_log " replay_menu launched"
}

board_cleanup() {
    [ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null
    e2e_cleanup
}
trap board_cleanup EXIT
