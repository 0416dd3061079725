#!/usr/bin/env bash
# A normal start from another working directory, the log's shape, a clean exit, and a log that survives a kill.
. "$(dirname "$0")/lib.sh"
e2e_start

e2e_run
e2e_wait_menu
e2e_shot startup_main
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC, expected 0"

log=$(e2e_log)
expected_head="Krestal v1.3.1 - log file
----------------------------
Game started with the following commands:
   $E2E_DIR/game/krestal
Working directory is:
   $E2E_DIR/game/

INIT GAME"
[ "$(printf '%s\n' "$log" | head -8)" = "$expected_head" ] || e2e_fail "log head differs"
expected_tail="
UNINIT
Saving config"
printf '%s\n' "$log" | grep -qzF -- "$expected_tail" || e2e_fail "no UNINIT with the settings save"
for line in "Freeing sound memory" "Freeing custom character memory" "Unloading datafile" \
            "Free buffer memory" "Free highscore tables" "Free player" "Exiting Allegro"; do
    printf '%s\n' "$log" | grep -qxF -- "$line" || e2e_fail "missing shutdown line: $line"
done
[ "$(printf '%s\n' "$log" | tail -2)" = "$(printf '\nDone...')" ] || e2e_fail "log does not end with Done..."
[ -d "$E2E_DIR/game/replays" ] || e2e_fail "replays/ is missing"

# Killed while running: every line written so far is complete.
e2e_run
e2e_wait_log "MAIN MENU LOOP"
kill -9 "$GAME_PID"; wait "$GAME_PID" 2>/dev/null; GAME_PID=""
[ "$(tail -c 1 "$E2E_DIR/game/log.txt" | od -An -c | tr -d ' ')" = '\n' ] || e2e_fail "last log line is incomplete"
grep -qxF "MAIN MENU LOOP" "$E2E_DIR/game/log.txt" || e2e_fail "log lost lines at the kill"
echo PASS
