#!/usr/bin/env bash
# The window's close button leaves the game like ESC: from the main menu, from a paused game, which
# is abandoned without any end-of-game screens, from the instructions and from a key capture; the
# settings are saved and the exit code is 0.
. "$(dirname "$0")/lib.sh"
CLOSE_WINDOW=${2:?close_window helper}
e2e_start

close_window() {
    local w; w=$(e2e_window)
    [ -n "$w" ] || e2e_fail "no game window to close"
    "$CLOSE_WINDOW" "$w" || e2e_fail "the close request could not be sent"
}
clean_exit() {
    e2e_wait_exit
    [ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after the close button, expected 0"
    e2e_log | grep -qxF "Saving config" || e2e_fail "the settings were not saved"
    [ "$(e2e_log | tail -1)" = "Done..." ] || e2e_fail "the shutdown did not finish"
    [ -f "$E2E_DIR/game/tower.cfg" ] || e2e_fail "no tower.cfg after the close button"
}

e2e_run
e2e_wait_menu
close_window
clean_exit

e2e_run
e2e_wait_menu
e2e_key Return
e2e_wait_log " play started"
e2e_key p
e2e_wait_log "  game paused"
close_window
e2e_wait_log "  game quit from window close"
clean_exit
e2e_log | grep -qxF " play ended" || e2e_fail "the game did not end"
e2e_log | grep -qxF "  game unpaused" || e2e_fail "the pause did not end"

# From the front end's waits: the instructions page, and a key capture, which keeps the old key.
e2e_run
e2e_wait_menu
e2e_key Down Down Return
e2e_wait_log " instructions selected"
e2e_script "wait 5" # the instructions page reads keys
close_window
clean_exit

SETTINGS_TOOL=${3:?settings tool}
e2e_run
e2e_wait_menu
e2e_key Up Up Return
e2e_key Up Up Return
e2e_shot window_controls
e2e_key Return
e2e_script "wait 5" # the capture prompt is drawn and waits for a key
e2e_shot window_capture
# The capture prompt darkens a band across the middle of the screen.
band() { convert "$E2E_ARTIFACTS/$1.png" -crop 200x40+0+215 -format '%[fx:mean]' info:; }
awk -v a="$(band window_controls)" -v b="$(band window_capture)" 'BEGIN { exit !(b < a / 2) }' ||
    e2e_fail "no key capture prompt showed"
close_window
clean_exit
( cd "$E2E_DIR" && "$SETTINGS_TOOL" game/tower.cfg ) | grep -qxF "key_left 82" || e2e_fail "a capture ended by the close button changed the key"
echo PASS
