#!/usr/bin/env bash
# tower.cfg after a normal exit, a damaged tower.cfg, screenshots with F1, and no characters at all.
. "$(dirname "$0")/lib.sh"
e2e_start
game=$E2E_DIR/game

e2e_run
e2e_wait_menu
e2e_key F1
e2e_wait_file "$game/tower000.pcx"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
[ -s "$game/tower.cfg" ] || e2e_fail "no tower.cfg after a normal exit"
e2e_log | grep -qxF "  saving config and scores" || e2e_fail "settings save not logged"
[ -f "$game/tower000.pcx" ] || e2e_fail "F1 wrote no tower000.pcx"
[ -f "$game/tower001.pcx" ] && e2e_fail "one F1 press wrote two pictures"
info=$(identify -format '%w %h %[type] %z' "$game/tower000.pcx" 2>/dev/null)
case "$info" in "640 480 "*" 8") ;; *) e2e_fail "tower000.pcx is not a 640x480 8-bit image: $info" ;; esac
identify -format '%k' "$game/tower000.pcx" | awk '$1 < 3 { exit 1 }' || e2e_fail "the screenshot is blank"

# The file read back at the next start: the config loads without falling back.
e2e_run
e2e_wait_menu
e2e_log | grep -qxF "Resetting to default config" && e2e_fail "a good tower.cfg was not read"
e2e_leave
e2e_wait_exit

# A damaged tower.cfg still starts.
head -c 40 /dev/urandom > "$game/tower.cfg"
e2e_run
e2e_wait_menu
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "damaged tower.cfg: exit code $GAME_RC"
e2e_log | grep -qxF "Resetting to default config" || e2e_fail "damaged tower.cfg: no fallback in the log"

# No characters: start-up stops with its message.
rm -rf "$game/characters"/*
e2e_run
first=$(e2e_answer_message)
second=$(e2e_answer_message)
e2e_wait_exit
[ "$GAME_RC" = 1 ] || e2e_fail "no characters: exit code $GAME_RC"
[ "$first" = "$(printf 'No characters available.\nPlease reinstall game or add custom characters.\nRefer to readme.txt.')" ] \
    || e2e_fail "no characters: message was: $first"
[ "$second" = "Failed to initialize the game." ] || e2e_fail "second message: $second"
e2e_log | grep -qxF " *** no characters available" || e2e_fail "no characters: log line missing"
echo PASS
