#!/usr/bin/env bash
# The manners a desktop expects from the game's window, on a machine without a sound card: the
# window names the game's process and host (_NET_WM_PID, WM_CLIENT_MACHINE) so a hung game can be
# ended, in the window and after a switch to full screen and back; the X pointer is blank over the
# picture, while the folder dialog, the one screen that takes the mouse, shows the desktop's pointer
# and hides it again when it closes; ALSA's complaints about the missing card stay off the terminal (which gets nothing at
# all) while the log says the game runs silent.
. "$(dirname "$0")/lib.sh"
PROBE=${KRESTAL_CURSOR_PROBE:?cursor probe helper}
e2e_start
# No card by that name on any machine: ALSA finds nothing, whatever the machine has.
export ALSA_CARD=krestal_no_such_card
errors=$E2E_DIR/stderr.txt

pointer_at() { xdotool mousemove "$1" "$2" && "$PROBE"; } # "WxH seen N serial S"
# The pointer over the window is blank, and after the first look always the same cursor: the game's
# own, set again on whatever window a new graphics mode brought.
GAME_CURSOR=""
blank_pointer() {
    local probed size seen serial
    probed=$(pointer_at 320 240) || e2e_fail "the cursor probe failed"
    read -r size _ seen _ serial <<<"$probed"
    [ "$seen" = 0 ] || e2e_fail "the pointer shows over the window ($probed)"
    [ -n "$GAME_CURSOR" ] || GAME_CURSOR=$serial
    [ "$serial" = "$GAME_CURSOR" ] || e2e_fail "over the window is another blank cursor than the game's"
}
owner_named() {
    local w props
    w=$(e2e_window)
    [ -n "$w" ] || e2e_fail "no game window"
    props=$(xprop -id "$w" _NET_WM_PID WM_CLIENT_MACHINE)
    for want in "_NET_WM_PID(CARDINAL) = $GAME_PID" "WM_CLIENT_MACHINE(STRING) = \"$(hostname)\""; do
        grep -qxF -- "$want" <<<"$props" || e2e_fail "window property missing: $want (xprop: $props)"
    done
}
# A game that starts and ends normally prints nothing on the terminal, ALSA's lines least of all.
quiet_terminal() {
    grep -q "ALSA lib" "$errors" && e2e_fail "ALSA's messages reached the terminal: $(head -3 "$errors")"
    [ ! -s "$errors" ] || e2e_fail "the terminal got: $(head -3 "$errors")"
}
# The desktop's pointer shows over the window.
shown_pointer() {
    local probed
    probed=$(pointer_at 320 240) || e2e_fail "the cursor probe failed"
    [ "$(cut -d' ' -f3 <<<"$probed")" != 0 ]
}

e2e_step "the pointer over the bare screen"
seen=$(pointer_at 320 240) || e2e_fail "the cursor probe failed"
[ "$(cut -d' ' -f3 <<<"$seen")" != 0 ] || e2e_fail "the probe sees no pointer even without the game ($seen)"

e2e_step "start without a sound card"
e2e_run 2>"$errors"
e2e_wait_menu
log_holds " no sound device" || e2e_fail "the log does not say the game runs silent"
quiet_terminal
owner_named
blank_pointer

e2e_step "full screen and back"
e2e_key Up Up Return Down Return Down Return
e2e_wait_log "Switching to fullscreen (640x480)"
e2e_script "wait 5"
e2e_log | grep -A1 -xF "Switching to fullscreen (640x480)" | grep -qxF " *** failed" && e2e_fail "full screen was refused"
blank_pointer
e2e_key Return
e2e_wait_log "Switching to window (640x480)"
e2e_script "wait 5"
owner_named
blank_pointer

e2e_step "the folder dialog's pointer"
e2e_key Escape Escape Escape Escape Up Up Return # out of the options, into Load Replay
e2e_wait_log " load replay selected"
blank_pointer
e2e_key F1
e2e_script "wait 4"
shown_pointer || e2e_fail "the folder dialog shows no pointer"
e2e_key Escape
e2e_script "wait 4"
blank_pointer

e2e_step "leave"
e2e_key Escape
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
quiet_terminal
echo PASS
