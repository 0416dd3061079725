#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP leave the game through its normal shutdown, like the close button: from
# the main screen, a running game, a paused game and the exit prompt. The settings are saved, the
# log ends with the shutdown's last line and the exit code is 0.
. "$(dirname "$0")/lib.sh"
e2e_start

# Signal, then what to do after the main screen came up, then the log line that shows it was done.
run_case() {
    local signal=$1 state=$2
    e2e_run
    e2e_wait_menu
    case $state in
        menu) ;;
        game) e2e_key Return; e2e_wait_log " play started" ;;
        pause) e2e_key Return; e2e_wait_log " play started"; e2e_key p; e2e_wait_log "  game paused" ;;
        prompt) e2e_key Return; e2e_wait_log " play started"; e2e_key Escape
                e2e_wait_log "  game paused with esc" ;;
    esac
    rm -f "$E2E_DIR/game/tower.cfg"
    kill -"$signal" "$GAME_PID"
    e2e_wait_exit
    [ "$GAME_RC" = 0 ] || e2e_fail "$signal in $state: exit code $GAME_RC, expected 0"
    e2e_log | grep -qx "Signal [0-9]* (.*) received" || e2e_fail "$signal in $state: the signal was not logged"
    e2e_log | grep -qxF "Saving config" || e2e_fail "$signal in $state: the settings were not saved"
    [ -s "$E2E_DIR/game/tower.cfg" ] || e2e_fail "$signal in $state: no tower.cfg written"
    [ "$(e2e_log | tail -1)" = "Done..." ] || e2e_fail "$signal in $state: the shutdown did not finish"
    if [ "$state" != menu ]; then
        e2e_log | grep -qxF "  game quit from window close" || e2e_fail "$signal in $state: the game was not abandoned"
        e2e_log | grep -qxF " play ended" || e2e_fail "$signal in $state: the game did not end"
    fi
    echo "$signal in $state: clean exit"
}

run_case TERM menu
run_case INT menu
run_case HUP menu
run_case TERM game
run_case INT pause
run_case HUP prompt
