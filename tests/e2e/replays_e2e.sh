#!/usr/bin/env bash
# Replays named on the command line: a good file plays before the main menu, also with "-CHECK" and
# from a path relative to where the game was started; a wrong option or a damaged file stops the start
# with its one message and exit code 1. The fun-mode marker file logs its hint.
. "$(dirname "$0")/lib.sh"
e2e_start
game=$E2E_DIR/game
golden=${KRESTAL_GOLDEN_KRP:?replay file of a whole game}
mkdir -p "$E2E_DIR/elsewhere"
cp "$golden" "$E2E_DIR/elsewhere/golden.krp"

# Plays the replay to its fall (fast-forwarded with RIGHT), leaves it with JUMP, then the main menu.
watch_to_the_end() {
    e2e_wait_log " play started"
    log_has " preparing to show replay" || e2e_fail "the command-line game was not a playback"
    e2e_log | grep -qxF "MAIN MENU LOOP" && e2e_fail "the menu came before the replay"
    e2e_step "fast-forward the replay to its fall"
    e2e_script "down Right"
    e2e_wait_log "  character fell"
    e2e_script "up Right"
    # One tick of JUMP: held longer, it would go on into the main menu and start a game.
    e2e_step "leave the replay with JUMP after the fall"
    e2e_script "press space 1"
    e2e_wait_log "  quit from replay after death"
    e2e_wait_menu
    e2e_leave
    e2e_wait_exit
    [ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after watching"
}

e2e_run "$E2E_DIR/elsewhere/golden.krp"
watch_to_the_end
log_has "Loading $E2E_DIR/elsewhere/golden.krp" || e2e_fail "no Loading line"

# A relative path is taken from where the player started the game; "-check" in any case is accepted.
rm -f "$game/log.txt"
e2e_input_new
( cd "$E2E_DIR/elsewhere" && KRESTAL_INPUT_SCRIPT=$E2E_INPUT exec "$game/krestal" golden.krp -CHECK ) &
GAME_PID=$!
watch_to_the_end

# ESC held on past the end of a replay does not go on to leave the menu.
e2e_run "$E2E_DIR/elsewhere/golden.krp"
e2e_wait_log " play started"
e2e_hold Escape 2
e2e_wait_log "  quit from replay"
e2e_wait_menu
e2e_script "wait 50" # a second of the menu, long enough for a held ESC to repeat
log_has "Showing credits" && e2e_fail "a held ESC left the game after its replay"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after a replay left with ESC"

# Wrong option: its message only, exit code 1, no settings written.
rm -f "$game/tower.cfg"
e2e_run "$E2E_DIR/elsewhere/golden.krp" -x
msg=$(e2e_answer_message)
e2e_wait_exit
[ "$GAME_RC" = 1 ] || e2e_fail "wrong option: exit code $GAME_RC"
[ "$msg" = $'<-x>\nis not a vaild option.' ] || e2e_fail "wrong option: message was: $msg"
log_has "*** Erroneous option (-x)" || e2e_fail "wrong option: no log line"
[ -e "$game/tower.cfg" ] && e2e_fail "tower.cfg written after a failed start-up"

# A damaged replay: the file name without its folder in the one message.
head -c 300 "$golden" > "$E2E_DIR/elsewhere/cut.krp"
e2e_run "$E2E_DIR/elsewhere/cut.krp"
msg=$(e2e_answer_message)
e2e_wait_exit
[ "$GAME_RC" = 1 ] || e2e_fail "damaged replay: exit code $GAME_RC"
[ "$msg" = $'The file\n<cut.krp>\nis not a vaild Krestal replay.' ] || e2e_fail "damaged replay: message was: $msg"
e2e_log | grep -A1 -xF "Loading $E2E_DIR/elsewhere/cut.krp" | grep -qxF "*** Failed!" || e2e_fail "damaged replay: no *** Failed! after Loading"

# The marker file arms fun mode: the start-up logs the hint; the key replay is not there yet.
marker=${KRESTAL_MARKER_NAME:?name of the marker file}
touch "$game/$marker"
e2e_run
e2e_wait_menu
e2e_log | grep -q -- "^<!-- .* -->$" || e2e_fail "no fun-mode hint with the marker file"
e2e_leave
e2e_wait_exit
# The key replay, its player name in another case, unlocks it: no more hint.
( cd "$E2E_DIR" && "${KRESTAL_INSPECT:?}" fun-key "$game/replays/funmode.krp" ) || e2e_fail "cannot write the key replay"
e2e_run
e2e_wait_menu
e2e_log | grep -q -- "^<!-- .* -->$" && e2e_fail "the hint still shows with the key replay"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "fun mode: exit code $GAME_RC"
echo PASS
