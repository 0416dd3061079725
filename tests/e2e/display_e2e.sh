#!/usr/bin/env bash
# The game on a 1920x1080 desktop: a fresh folder opens a 1280x960 window whose picture, halved with
# nearest-neighbour pixels, is the game's own 640x480 picture; --scale 1 gives the picture's own size;
# --fullscreen gives one window over the whole desktop, the picture twice as large at 320,60 with black
# around it, and the screen's mode left as it was; F11 switches both ways and the choice outlives a
# restart. On a 3840x2160 desktop the window is four times as large.
. "$(dirname "$0")/lib.sh"
E2E_SCREEN=1920x1080x24 e2e_start

geometry() { # "WxH+X+Y" of the game's window, as the X server places it
    local w; w=$(e2e_window)
    [ -n "$w" ] || e2e_fail "no game window"
    xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {printf "%sx%s+%s+%s\n", w, h, x, y}'
}
wait_geometry() { e2e_until "the window never became $1 (it is $(geometry))" test "$(geometry)" = "$1"; }
pointer_in() { xdotool mousemove "$1" "$2"; } # X gives the keyboard to the window under the pointer

e2e_step "a fresh folder on a 1920x1080 desktop"
mode_before=$(xdpyinfo | grep dimensions)
e2e_run
e2e_wait_menu
wait_geometry "1280x960+0+0"
log_has " 1280x960, the picture 2 times as large at 0,0" || e2e_fail "the log does not give the window's size"

e2e_step "the window's picture is the game's picture, each pixel doubled"
# F1 saves the picture and holds it there until F1 is up: the window shows that very picture meanwhile.
e2e_script "down F1"
e2e_wait_file "$E2E_DIR/game/tower000.pcx"
e2e_script "wait 10"
import -window "$(e2e_window)" "$E2E_ARTIFACTS/display_window.png"
e2e_script "up F1" "wait 4"
convert "$E2E_DIR/game/tower000.pcx" "$E2E_ARTIFACTS/display_game.png"
convert "$E2E_ARTIFACTS/display_window.png" -sample 50% "$E2E_ARTIFACTS/display_halved.png"
differ=$(compare -metric AE "$E2E_ARTIFACTS/display_halved.png" "$E2E_ARTIFACTS/display_game.png" null: 2>&1)
[ "$differ" = 0 ] || e2e_fail "the halved window differs from the game's picture in $differ pixels"

e2e_step "F11 to full screen and back"
pointer_in 600 400
e2e_xkey F11
e2e_wait_log "Switching to fullscreen (640x480)"
wait_geometry "1920x1080+0+0"
log_has " 1920x1080, the picture 2 times as large at 320,60" || e2e_fail "the log does not place the picture at 320,60"
[ "$(xdpyinfo | grep dimensions)" = "$mode_before" ] || e2e_fail "the screen's mode changed"
e2e_script "wait 10"
import -window root "$E2E_ARTIFACTS/display_full.png"
for spot in 320x1080+0+0 320x1080+1600+0 1280x60+320+0 1280x60+320+1020; do
    lit=$(convert "$E2E_ARTIFACTS/display_full.png" -crop "$spot" +repage -format "%[fx:maxima.intensity]" info:)
    [ "$lit" = 0 ] || e2e_fail "the border $spot around the picture is not black"
done
lit=$(convert "$E2E_ARTIFACTS/display_full.png" -crop 1280x960+320+60 +repage -format "%[fx:maxima.intensity]" info:)
[ "$lit" != 0 ] || e2e_fail "the picture is not at 320,60"
pointer_in 600 400
e2e_xkey F11
e2e_wait_log "Switching to window (640x480)"
wait_geometry "1280x960+0+0"

e2e_step "the choice outlives a restart"
e2e_xkey F11
e2e_wait_log "Switching to fullscreen (640x480)"
e2e_leave
e2e_wait_exit
e2e_run
e2e_wait_menu
log_has "Setting fullscreen mode 640x480" || e2e_fail "full screen was not kept"
wait_geometry "1920x1080+0+0"
pointer_in 600 400
e2e_xkey F11
e2e_wait_log "Switching to window (640x480)"
e2e_leave
e2e_wait_exit

e2e_step "--scale 1 and --fullscreen for one run"
e2e_run --scale 1
e2e_wait_menu
wait_geometry "640x480+0+0"
e2e_leave
e2e_wait_exit
e2e_run --fullscreen
e2e_wait_menu
wait_geometry "1920x1080+0+0"
e2e_leave
e2e_wait_exit
e2e_run
e2e_wait_menu
wait_geometry "1280x960+0+0" # neither was kept
e2e_leave
e2e_wait_exit

e2e_step "a 3840x2160 desktop"
stop_xvfb "$XVFB_PID"
E2E_SCREEN=3840x2160x24 e2e_start_display
e2e_run
e2e_wait_menu
wait_geometry "2560x1920+0+0"
e2e_leave
e2e_wait_exit
echo PASS
