#!/usr/bin/env bash
# CPU share of the game process over a 20-second scripted game under Xvfb (running, jumping, standing).
# Usage: scripts/cpu_share.sh GAME_FOLDER
set -u
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_start
e2e_run
e2e_wait_log "MAIN MENU LOOP"
sleep 0.5
e2e_hold Return 0.3
e2e_wait_log " play started"
cpu() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
hz=$(getconf CLK_TCK)
start=$(cpu); t0=$(date +%s.%N)
for run in 1 2 3 4 5 6 7 8; do
    dir=Right; [ $((run % 2)) = 0 ] && dir=Left
    xdotool keydown $dir; sleep 0.8; e2e_hold space 0.3; sleep 0.4; xdotool keyup $dir
done
sleep $(echo "20 - ($(date +%s.%N) - $t0)" | bc)
end=$(cpu); t1=$(date +%s.%N)
echo "game process: $(echo "scale=1; 100 * ($end - $start) / $hz / ($t1 - $t0)" | bc)% of one core over $(echo "$t1 - $t0" | bc | cut -c1-5) s"
