#!/usr/bin/env bash
# tower.cfg survives SIGKILL at any moment of a save: whatever file is found afterwards is a whole
# one, the one before or the one after, never empty or cut short. First a program that saves in a
# tight loop is killed many times, then the real game is killed at random moments of its shutdown.
. "$(dirname "$0")/lib.sh"
SAVER=${4:?settings saver}
KILLS=${KILLS:-60}

check_file() {
    [ -f "$1" ] || return 0 # before the first save completed there is no file at all
    "$SAVER" check "$1" || e2e_fail "$2: tower.cfg is damaged"
}

scratch=$(mktemp -d /tmp/krestal-kill.XXXXXX)
trap 'rm -rf "$scratch"; e2e_cleanup' EXIT
saved=0
for i in $(seq "$KILLS"); do
    "$SAVER" save "$scratch" &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 300 + 20)))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    check_file "$scratch/tower.cfg" "saver killed ($i)"
    [ -f "$scratch/tower.cfg" ] && saved=$((saved + 1))
done
[ "$saved" -gt 0 ] || e2e_fail "the saver never completed a save"
echo "saver killed $KILLS times; the file survived every kill"

# The real game: SIGTERM starts the shutdown, which saves; SIGKILL lands somewhere in it. The first
# run is left to finish, so that later kills find an old file to keep or replace.
e2e_start
e2e_run
e2e_wait_menu
kill -TERM "$GAME_PID"
e2e_wait_exit
check_file "$E2E_DIR/game/tower.cfg" "clean exit"
[ -f "$E2E_DIR/game/tower.cfg" ] || e2e_fail "the game saved no tower.cfg"
for i in 1 2 3 4 5 6 7 8; do
    delay="0.$(printf '%03d' $((RANDOM % 700)))"
    e2e_run
    e2e_wait_menu
    kill -TERM "$GAME_PID"
    sleep "$delay"
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    check_file "$E2E_DIR/game/tower.cfg" "game killed $delay s into its shutdown"
    [ -f "$E2E_DIR/game/tower.cfg" ] || e2e_fail "tower.cfg vanished when the game was killed $delay s into its shutdown"
done
echo "game killed 8 times during its shutdown; tower.cfg whole every time"
