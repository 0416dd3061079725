#!/usr/bin/env bash
# The real game under valgrind's memcheck, played by a script: a replay named on the command line
# watched fast-forward and paused, the main menu, a screenshot, a game with running, a jump, a pause
# and the exit prompt, and the way out through the menu and the credits. Usage: memcheck.sh GAME_FOLDER REPLAY_FILE Passes
# when memcheck saw no invalid read or write, no use of unset memory and no leak, definite or possible,
# of the game's own (what the sound libraries keep from Allegro's start-up is listed in memcheck.supp).
# MEMCHECK_OPTIONS adds options, for example --gen-suppressions=all.
. "$(dirname "$0")/lib.sh"
E2E_TIMEOUT=240
SUPPRESSIONS=$(cd "$(dirname "$0")" && pwd)/memcheck.supp
REPLAY=${2:?replay file}
report=$E2E_ARTIFACTS/memcheck.txt
e2e_start
cp "$REPLAY" "$E2E_DIR/game/replays/watched.krp"

( cd / && exec valgrind --tool=memcheck --error-exitcode=99 --num-callers=30 --leak-check=full \
      --show-leak-kinds=definite,possible --errors-for-leak-kinds=definite,possible \
      --suppressions="$SUPPRESSIONS" --log-file="$report" ${MEMCHECK_OPTIONS:-} "$E2E_DIR/game/krestal" \
      "$E2E_DIR/game/replays/watched.krp" ) &
GAME_PID=$!
# Everything is many times slower under memcheck: keys are held for several of its ticks.
press() { e2e_hold "$1" "${2:-0.8}"; sleep 0.5; }

e2e_wait_log " play started"
sleep 2
press Right 1.5  # a short fast-forward: the replay must not reach its end before the pause
press space
e2e_wait_log "  replay paused"
press space
e2e_wait_log "  replay unpaused"
# Briefly: an ESC still held when the main screen starts would leave the game there.
e2e_hold Escape 0.25
e2e_wait_log "  quit from replay"
e2e_wait_log "MAIN MENU LOOP"
sleep 4
press F1
press Return
e2e_wait_count " play started" 2
sleep 2
# A jump from standing and a run each way: never high enough for the tower to start moving, which
# under memcheck's pace could drop the character before the pause.
press space
sleep 2
press Left 1
press Right 1
press p
e2e_wait_log "  game paused"
press a
e2e_wait_log "  game unpaused"
press Escape
e2e_wait_log "  game paused with esc"
press Escape
e2e_wait_log "  game quit from esc pause"
sleep 6
# Out through the main menu (ESC goes to Exit, ESC again takes it), then past the credits.
for round in 1 2 3 4 5; do
    e2e_log | grep -qxF "Showing credits" && break
    press Escape
    press Escape
    sleep 2
done
e2e_wait_log "Showing credits"
sleep 2
press Escape
e2e_wait_exit
cat "$report" | grep -E "ERROR SUMMARY|definitely lost|Invalid|uninitialised" | head -20
[ "$GAME_RC" = 0 ] || { cat "$report"; e2e_fail "exit code $GAME_RC under memcheck (99: memcheck found errors)"; }
grep -q "ERROR SUMMARY: 0 errors" "$report" || { cat "$report"; e2e_fail "memcheck reported errors"; }
echo "memcheck: no errors"
