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

e2e_input_new
( cd / && KRESTAL_INPUT_SCRIPT=$E2E_INPUT exec valgrind --tool=memcheck --error-exitcode=99 --num-callers=30 \
      --leak-check=full --show-leak-kinds=definite,possible --errors-for-leak-kinds=definite,possible \
      --suppressions="$SUPPRESSIONS" --log-file="$report" ${MEMCHECK_OPTIONS:-} "$E2E_DIR/game/krestal" \
      "$E2E_DIR/game/replays/watched.krp" ) &
GAME_PID=$!
# Keys come through the game's input script, held for its own ticks: memcheck's pace changes nothing.

e2e_wait_log " play started"
e2e_step "a short fast-forward of the replay, then a pause"
e2e_script "press Right 30"  # the replay must not reach its end before the pause
e2e_key space
e2e_wait_log "  replay paused"
e2e_key space
e2e_wait_log "  replay unpaused"
# One tick of ESC: held on, it would be waited out before the main screen.
e2e_script "press Escape 1"
e2e_wait_log "  quit from replay"
e2e_wait_log "MAIN MENU LOOP"
e2e_step "a screenshot and a game"
e2e_key F1
e2e_key Return
e2e_wait_count " play started" 2
# A jump from standing and a run each way: never high enough for the tower to start moving.
e2e_key space
e2e_script "wait 50" "press Left 50" "press Right 50"
e2e_key p
e2e_wait_log "  game paused"
e2e_key a
e2e_wait_log "  game unpaused"
e2e_key Escape
e2e_wait_log "  game paused with esc"
e2e_key Escape
e2e_wait_log "  game quit from esc pause"
e2e_wait_log " freeing custom data"
# Out through the main menu and past the credits (one tick of ESC cuts them short).
e2e_leave
E2E_EXIT_OK=1 e2e_script "press Escape 1"
e2e_wait_exit
cat "$report" | grep -E "ERROR SUMMARY|definitely lost|Invalid|uninitialised" | head -20
[ "$GAME_RC" = 0 ] || { cat "$report"; e2e_fail "exit code $GAME_RC under memcheck (99: memcheck found errors)"; }
grep -q "ERROR SUMMARY: 0 errors" "$report" || { cat "$report"; e2e_fail "memcheck reported errors"; }
echo "memcheck: no errors"
