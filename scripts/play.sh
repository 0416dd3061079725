#!/usr/bin/env bash
# Builds everything (the data set included) and starts the game.
# Without a reachable display it shows the game working on a virtual X server instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
GAME=build/game/krestal

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$GAME" "$@"
fi

echo "No display reachable: starting the game on a virtual X server (Xvfb) instead."
DISP=:$((90 + RANDOM % 100))
Xvfb "$DISP" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=$DISP xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$DISP "$GAME" "$@" &
PID=$!
for _ in $(seq 100); do grep -q "MAIN MENU LOOP" build/game/log.txt 2>/dev/null && break; sleep 0.1; done
sleep 1
SHOT="$PWD/build/krestal-screenshot.png"
DISPLAY=$DISP import -window root "$SHOT"
DISPLAY=$DISP xdotool key Escape
sleep 0.5
DISPLAY=$DISP xdotool key Escape
for _ in $(seq 100); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done
kill $PID 2>/dev/null || true
wait $PID 2>/dev/null && rc=0 || rc=$?
echo "The game ran on the virtual display and exited with code $rc."
echo "Screenshot of its window: $SHOT"
