#!/usr/bin/env bash
# tower.cfg and the replay of the last game survive SIGKILL at any moment of a save: whatever file is
# found afterwards is a whole one, the one before or the one after, never empty or cut short. First a
# program that saves in a tight loop is killed many times, once for each kind of file, then the real
# game is killed at random moments of its shutdown.
. "$(dirname "$0")/lib.sh"
SAVER=${4:?settings saver}
KILLS=${KILLS:-60}
# The kill moments come from bash's RANDOM, seeded here and printed: KILL_SEED=N replays a failure.
KILL_SEED=${KILL_SEED:-$(( $(date +%s%N) % 1000000 ))}
RANDOM=$KILL_SEED
echo "kill moments seeded with KILL_SEED=$KILL_SEED"

# check_file CHECK FILE WHEN: the saver's CHECK finds FILE whole, or there is no file at all yet.
check_file() {
    [ -f "$2" ] || return 0 # before the first save completed there is no file at all
    "$SAVER" "$1" "$2" || e2e_fail "$3: $(basename "$2") is damaged (replay with KILL_SEED=$KILL_SEED)"
}

scratch=$(mktemp -d /tmp/krestal-kill.XXXXXX)
trap 'rm -rf "$scratch"; e2e_cleanup' EXIT

# kill_saver MODE FILE CHECK: the saver in MODE killed KILLS times, FILE checked by CHECK after each.
kill_saver() {
    local saved=0 i pid
    rm -rf "${scratch:?}"/*
    for i in $(seq "$KILLS"); do
        "$SAVER" "$1" "$scratch" &
        pid=$!
        sleep "0.$(printf '%03d' $((RANDOM % 300 + 20)))"
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        check_file "$3" "$scratch/$2" "saver killed ($i)"
        [ -f "$scratch/$2" ] && saved=$((saved + 1))
    done
    [ "$saved" -gt 0 ] || e2e_fail "the saver never completed a save of $2"
    echo "saver killed $KILLS times; $2 survived every kill"
}
kill_saver save tower.cfg check
kill_saver save-replay replays/last_game.krp check-replay

# The real game: SIGTERM starts the shutdown, which saves; SIGKILL lands somewhere in it. The first
# run is left to finish, so that later kills find an old file to keep or replace.
e2e_start
e2e_run
e2e_wait_menu
kill -TERM "$GAME_PID"
e2e_wait_exit
check_file check "$E2E_DIR/game/tower.cfg" "clean exit"
[ -f "$E2E_DIR/game/tower.cfg" ] || e2e_fail "the game saved no tower.cfg"
RANDOM=$((KILL_SEED + 1)) # the X server's display number drew from it
for i in 1 2 3 4 5 6 7 8; do
    delay="0.$(printf '%03d' $((RANDOM % 700)))"
    e2e_run
    e2e_wait_menu
    kill -TERM "$GAME_PID"
    sleep "$delay"
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    check_file check "$E2E_DIR/game/tower.cfg" "game killed $delay s into its shutdown"
    [ -f "$E2E_DIR/game/tower.cfg" ] || e2e_fail "tower.cfg vanished when the game was killed $delay s into its shutdown"
done
echo "game killed 8 times during its shutdown; tower.cfg whole every time"
