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
# A display number that no X server holds (a crashed server can leave its lock file behind).
for _ in $(seq 50); do
  N=$((90 + RANDOM % 400))
  [ -e "/tmp/.X$N-lock" ] || [ -e "/tmp/.X11-unix/X$N" ] || break
done
DISP=:$N
Xvfb "$DISP" -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=$DISP xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# The game reads the keys' held state once per 20 ms tick, so a key is held for a while.
press() { DISPLAY=$DISP xdotool keydown "$1"; sleep 0.15; DISPLAY=$DISP xdotool keyup "$1"; }
DISPLAY=$DISP "$GAME" "$@" &
PID=$!
for _ in $(seq 100); do grep -q "MAIN MENU LOOP" build/game/log.txt 2>/dev/null && break; sleep 0.1; done
# The menu fades in over a second or so; a busy machine takes longer.
sleep 3
SHOT="$PWD/build/krestal-screenshot.png"
DISPLAY=$DISP import -window root "$SHOT"
# ESC puts the menu cursor on Exit, ESC again chooses it; the credits end within three seconds. The menu
# takes a key again only after a pause, and a busy machine can miss a press: the pair is sent again
# until the credits begin.
for _ in 1 2 3 4 5; do
  grep -q "Showing credits" build/game/log.txt 2>/dev/null && break
  press Escape; sleep 1; press Escape; sleep 1
done
for _ in $(seq 100); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done
kill $PID 2>/dev/null || true
wait $PID 2>/dev/null && rc=0 || rc=$?
echo "The game ran on the virtual display and exited with code $rc."
echo "Screenshot of its window: $SHOT"
# The replay tool needs no display: a bot's 100-floor game drawn as an animated GIF, half size.
DEMO="$PWD/build/krestal-demo.gif"
if build/game/krestal-replay render tests/replays/bot_climb_100.krp -o "$DEMO" --fps 10 >/dev/null; then
  echo "A recorded game drawn without a display: $DEMO"
else
  echo "The replay tool could not draw the recorded game."
fi
