#!/usr/bin/env bash
# The window's close button leaves the game like ESC: from the main screen, and from a paused game,
# which is abandoned without any end-of-game screens; the settings are saved and the exit code is 0.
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
sleep 0.5
e2e_key p
e2e_wait_log "  game paused"
close_window
e2e_wait_log "  game quit from window close"
clean_exit
e2e_log | grep -qxF " play ended" || e2e_fail "the game did not end"
e2e_log | grep -qxF "  game unpaused" || e2e_fail "the pause did not end"
