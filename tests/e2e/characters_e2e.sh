#!/usr/bin/env bash
# Custom characters at start-up: a broken one is announced in the "CUSTOM CHARACTER" alert and left
# out; with no usable character at all the start stops with its message.
. "$(dirname "$0")/lib.sh"
e2e_start
chars="$E2E_DIR/game/characters"
[ -n "$(ls "$chars")" ] || e2e_fail "the game folder has no character"

# A character whose sheet lies outside its own folder, and a hidden folder that is never looked at.
mkdir -p "$chars/zz_escape" "$chars/.hidden"
printf '[frames] ../../data/data.dat\n' > "$chars/zz_escape/zz_escape.txt"
printf '[frames] nothing.pcx\n' > "$chars/.hidden/.hidden.txt"

# The alert waits for OK; ENTER answers it, then the scan goes on.
answer_alert() {
    e2e_wait_log "Checking available characters"
    sleep 1
    e2e_shot "characters_alert_$1"
    local i
    for i in $(seq 10); do
        xdotool key Return
        sleep 1
        grep -qF -- " zz_escape: error" "$E2E_DIR/game/log.txt" && return 0
    done
    e2e_fail "the broken character was never reported"
}

e2e_run
answer_alert mixed
e2e_wait_menu
log=$(e2e_log)
printf '%s\n' "$log" | grep -qE '^ [^ ]+: ok$' || e2e_fail "no character loaded"
printf '%s\n' "$log" | grep -qF ".hidden" && e2e_fail "a hidden folder was scanned"
printf '%s\n' "$log" | grep -qF " getting palette from <(0) " || e2e_fail "the first character was not selected"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC, expected 0"

# Only the broken character left: the start stops.
for d in "$chars"/*/; do [ "$(basename "$d")" = zz_escape ] || rm -rf "$d"; done
rm -f "$E2E_DIR/game/log.txt"
e2e_run
answer_alert only
msg=$(e2e_answer_message)
[ "$msg" = "$(printf 'No characters available.\nPlease reinstall game or add custom characters.\nRefer to readme.txt.')" ] \
    || e2e_fail "unexpected message: $msg"
msg=$(e2e_answer_message)
[ "$msg" = "Failed to initialize the game." ] || e2e_fail "unexpected second message: $msg"
e2e_wait_exit
[ "$GAME_RC" = 1 ] || e2e_fail "exit code $GAME_RC, expected 1"
grep -qxF " *** no characters available" "$E2E_DIR/game/log.txt" || e2e_fail "no failure line in the log"
echo PASS
