#!/usr/bin/env bash
# Scripted games: standing still, pausing, leaving with ESC twice, climbing until the tower moves by
# itself, and falling off to the game-over panel.
. "$(dirname "$0")/lib.sh"
e2e_start

# Pixels that differ between two screenshots within a region (WxH+X+Y).
differing_pixels() {
    compare -metric AE "$E2E_ARTIFACTS/$1.png[$3]" "$E2E_ARTIFACTS/$2.png[$3]" null: 2>&1 | cut -d' ' -f1
}
# Left of the character: the left wall, the clock, the combo meter and the background beside them.
STILL_REGION=170x480+0+0
# The clock face: its hand turns only while the tower moves by itself.
CLOCK_REGION=64x64+0+6
log_has() { e2e_log | grep -qxF -- "$1"; }
# The loop reads the key state once per tick, so a key is held long enough to be seen.
tap() { e2e_hold "$1" 0.3; }
# Waits until the log holds a line exactly N times.
wait_count() {
    local i
    for i in $(seq $((E2E_TIMEOUT * 10))); do
        [ "$(e2e_log | grep -cxF -- "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    e2e_fail "log never showed \"$1\" $2 times"
}

e2e_run
e2e_wait_log "MAIN MENU LOOP"
sleep 0.5

# Standing still: the tower and the clock never move.
tap Return
e2e_wait_log " play started"
for line in " init new game" " setting up for replay recording" " creating map layout" \
            " setting up play data"; do
    log_has "$line" || e2e_fail "missing log line: $line"
done
sleep 1
e2e_shot play_still_a
sleep 3
e2e_shot play_still_b
[ "$(differing_pixels play_still_a play_still_b $STILL_REGION)" = 0 ] || e2e_fail "the tower or the clock moved while standing still"

# Pause and resume.
tap p
e2e_wait_log "  game paused"
sleep 0.3
e2e_shot play_paused
e2e_key a
e2e_wait_log "  game unpaused"

# ESC once shows the exit prompt, a second ESC leaves without any end-of-game screens.
tap Escape
e2e_wait_log "  game paused with esc"
sleep 0.3
e2e_shot play_exit_prompt
tap Escape
e2e_wait_log "  game quit from esc pause"
e2e_wait_log " play ended"
e2e_wait_log " freeing custom data"

# A second game: full-speed runs from wall to wall, each ending in a high jump, until the pushes have
# carried the view past 100 pixels. From then on the tower moves by itself and the clock hand turns,
# and a character standing on the ground floor is soon carried off the bottom. Between runs three
# screenshots a second apart tell: the clock turns (the tower moves), or the whole picture stands
# still (the game-over panel is up: the character fell, which the tower's own motion caused).
sleep 1
tap Return
wait_count " play started" 2
sleep 0.5
outcome=none
for run in 1 2 3 4 5 6 7 8 9 10 11 12; do
    dir=Right; [ $((run % 2)) = 0 ] && dir=Left
    xdotool keydown $dir
    sleep 0.8
    tap space
    sleep 0.4
    xdotool keyup $dir
    sleep 1
    e2e_shot climb_a; sleep 1; e2e_shot climb_b; sleep 1; e2e_shot climb_c
    if [ "$(differing_pixels climb_a climb_b $CLOCK_REGION)" != 0 ] ||
       [ "$(differing_pixels climb_b climb_c $CLOCK_REGION)" != 0 ]; then
        outcome=moving; break
    fi
    [ "$(differing_pixels climb_b climb_c 640x480+0+0)" = 0 ] && { outcome=fallen; break; }
done
[ "$(e2e_log | grep -cxF " play ended")" = 1 ] || e2e_fail "the game ended while climbing"
echo "climbing: $outcome after $run runs"
case $outcome in
    moving)
        # Standing still on a moving tower ends the game at the bottom edge.
        sleep 22
        e2e_shot play_game_over ;;
    fallen)
        cp "$E2E_ARTIFACTS/climb_c.png" "$E2E_ARTIFACTS/play_game_over.png" ;;
    *) e2e_fail "the tower never moved by itself" ;;
esac
# JUMP after the game-over panel ends the game normally.
tap space
wait_count " play ended" 2
log_has "  player quit after dying" && e2e_fail "the game ended by ESC, not by JUMP"

# Watching that game: the replay panel shows, RIGHT fast-forwards, SPACE pauses, and the playback
# ends on the same score, floor and combo as the game did.
sleep 1.5
tap w
e2e_wait_log " preparing to show replay"
wait_count " play started" 3
sleep 1
e2e_shot replay_start
tap space
e2e_wait_log "  replay paused"
sleep 0.5
tap space
e2e_wait_log "  replay unpaused"
xdotool keydown Right
sleep 14
xdotool keyup Right
sleep 3
e2e_shot replay_game_over
PANEL_TEXT=380x120+130+270
[ "$(differing_pixels play_game_over replay_game_over $PANEL_TEXT)" = 0 ] || e2e_fail "the playback ended differently"
tap space
e2e_wait_log "  quit from replay after death"
wait_count " play ended" 3

tap Escape
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
echo "screenshots in $E2E_ARTIFACTS"
