#!/usr/bin/env bash
# Start-up failures: no display, a missing datafile; each ends with exit code 1 and its messages.
. "$(dirname "$0")/lib.sh"
e2e_start

err=$(env -u DISPLAY "$E2E_DIR/game/krestal" 2>&1 >/dev/null); rc=$?
[ "$rc" = 1 ] || e2e_fail "no display: exit code $rc"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && printf '%s' "$err" | grep -q "no display" || e2e_fail "no display: message was: $err"

mv "$E2E_DIR/game/data/data.dat" "$E2E_DIR/game/data/data.dat.away" || e2e_fail "no data/data.dat to move away"
e2e_run
first=$(e2e_answer_message)
second=$(e2e_answer_message)
e2e_wait_exit
[ "$GAME_RC" = 1 ] || e2e_fail "missing datafile: exit code $GAME_RC"
[ "$first" = "Failed to load datafile." ] || e2e_fail "first message: $first"
[ "$second" = "Failed to initialize the game." ] || e2e_fail "second message: $second"
log=$(e2e_log)
printf '%s\n' "$log" | grep -A1 -xF "Loading data" | grep -qxF " *** failed" || e2e_fail "no ' *** failed' after Loading data"
printf '%s\n' "$log" | grep -qxF "* Failed to initialize the game *" || e2e_fail "no failure line"
printf '%s\n' "$log" | grep -qxF "Saving config" && e2e_fail "settings saved after a failed start-up"
[ -e "$E2E_DIR/game/tower.cfg" ] && e2e_fail "tower.cfg written after a failed start-up"
echo PASS
