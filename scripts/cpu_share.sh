#!/usr/bin/env bash
# CPU share of the game process over 20 seconds under Xvfb: a scripted game (running, jumping,
# standing), with "menu" the main menu animating by itself, or with "browser" the replay browser
# open and idle.
# Usage: scripts/cpu_share.sh GAME_FOLDER [menu|browser]
set -u
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_start
e2e_run
e2e_wait_log "MAIN MENU LOOP"
sleep 0.5
MODE=${2:-game}
cpu() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
hz=$(getconf CLK_TCK)
if [ "$MODE" = game ]; then
    e2e_hold Return 0.3
    e2e_wait_log " play started"
elif [ "$MODE" = browser ]; then
    sleep 1
    e2e_key Down Return
    e2e_wait_log " load replay selected"
    sleep 1
fi
start=$(cpu); t0=$(date +%s.%N)
if [ "$MODE" = game ]; then
    for run in 1 2 3 4 5 6 7 8; do
        dir=Right; [ $((run % 2)) = 0 ] && dir=Left
        xdotool keydown $dir; sleep 0.8; e2e_hold space 0.3; sleep 0.4; xdotool keyup $dir
    done
fi
sleep $(echo "20 - ($(date +%s.%N) - $t0)" | bc)
end=$(cpu); t1=$(date +%s.%N)
echo "game process ($MODE): $(echo "scale=1; 100 * ($end - $start) / $hz / ($t1 - $t0)" | bc)% of one core over $(echo "$t1 - $t0" | bc | cut -c1-5) s"
