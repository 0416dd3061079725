#!/usr/bin/env bash
# Scripted games: standing still, pausing, leaving with ESC twice, climbing until the tower moves by
# itself, and falling off to the game-over panel. After the games the after-game menu: "Save Replay"
# with its offered file name, the overwrite question, a refused file name and a changed temporary
# file; "Play Again" for every further game; "Watch Replay" plays the last game to the same panel.
. "$(dirname "$0")/lib.sh"
e2e_start

# Pixels that differ between two screenshots within a region (WxH+X+Y).
differing_pixels() {
    compare -metric AE "$E2E_ARTIFACTS/$1.png[$3]" "$E2E_ARTIFACTS/$2.png[$3]" null: 2>&1 | cut -d' ' -f1
}
# Left of the character: the left wall, the clock, the combo meter and the background beside them.
STILL_REGION=170x480+0+0
# Inside the clock face: its hand turns only while the tower moves by itself. (The wall around the
# face scrolls with every climbing push, so it stays out of the region.)
CLOCK_REGION=30x30+37+33
log_has() { e2e_log | grep -qxF -- "$1"; }
# The loop reads the key state once per tick, so a key is held long enough to be seen.
tap() { e2e_hold "$1" 0.3; }

# Tables of zero rows: every game that scores enters all three.
( cd "$E2E_DIR" && "${KRESTAL_INSPECT:?}" cfg-low "$E2E_DIR/game/tower.cfg" ) || e2e_fail "cannot seed tower.cfg"
# The game's clock stands still at a second chosen so that its second game, the first climbing one,
# has a column of platforms above the character: holding JUMP climbs it until the tower moves.
read -r clock_second straight_seed <<<"$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" straight-tower 1790000000)"
[ "$straight_seed" ] || e2e_fail "no start gives a tower to climb straight up"
export LD_PRELOAD=${KRESTAL_FIXED_CLOCK:?} KRESTAL_FIXED_TIME=$clock_second
e2e_run
unset LD_PRELOAD KRESTAL_FIXED_TIME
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
[ -e "$E2E_DIR/game/replays/last_game.krp" ] && e2e_fail "a game left at the exit prompt was saved"

# Climbing games: jumps until the pushes have carried the view past 100 pixels. From then on the
# tower moves by itself and the clock hand turns, and a character standing still is soon carried off
# the bottom. A jump can also end in a fall off the bottom before the tower ever moved (the pushes
# took the lower floors out of the window); such a game is ended with JUMP and another one is climbed.
# After every run screenshots tell: the game-over panel is up (the character fell; no further jump
# may be pressed, since a jump after the fall ends the game), or the clock hand has left its start
# position (the tower moves by itself; the hand never turns otherwise). Whether the tower moved is
# decided on the game-over picture: the hand stays where it stood when the character fell.
# The game-over panel's dark blue shows where the tower's bricks are tan.
panel_up() {
    [ "$(convert "$E2E_ARTIFACTS/$1.png" -crop 60x10+300+395 -format '%[fx:mean.b > mean.r + 0.15 ? 1 : 0]' info:)" = 1 ]
}
clock_moved() { [ "$(differing_pixels climb_start "$1" $CLOCK_REGION)" != 0 ]; }

# Screenshots a second apart until the panel is up or the clock has turned; sets outcome.
judge() {
    local shot
    for shot in climb_a climb_b; do
        sleep 1
        e2e_shot $shot
        panel_up $shot && { outcome=fallen; return; }
    done
    # The screen shakes for half a second after a fall; by now it has settled.
    clock_moved climb_b && outcome=moving
}

# Runs up and jumps, then brakes against the run: the character flies almost straight up and comes
# down near where it left, over the platforms it passed instead of at a wall.
run_and_jump() {
    local dir=$1 seconds=$2 back=Left
    [ $dir = Left ] && back=Right
    xdotool keydown $dir
    sleep $seconds
    xdotool keydown space
    sleep 0.06
    xdotool keyup $dir keydown $back
    sleep 0.14
    xdotool keyup $back
    sleep 0.2
    xdotool keyup space
}

# A high jump from the ground floor up onto a platform, then jumps on the spot (ReJump repeats them
# while JUMP is held): from the fourth floor up each of them pushes the view, and a platform above
# the character takes it higher. Short hops to the side try another spot, until the time given to
# climbing runs out. Sets outcome to fallen, moving or none.
climb() {
    outcome=none
    local hop=Left run_up=0.3
    # Straight up first: jumps on the spot (ReJump), onto every platform right above.
    e2e_hold space 5
    judge; [ $outcome != none ] && return
    run_and_jump Right 0.8
    judge
    while [ $outcome = none ] && [ $SECONDS -lt $climb_deadline ]; do
        e2e_hold space 3
        judge; [ $outcome != none ] && return
        run_and_jump $hop $run_up
        judge
        [ $hop = Left ] && hop=Right || hop=Left
        # Ever longer run-ups: higher jumps, and a stuck character sooner tries somewhere else.
        case $run_up in 0.3) run_up=0.5 ;; 0.5) run_up=0.8 ;; *) run_up=0.3 ;; esac
    done
}

# The splat comes up to 250 ticks (5 s) after the fall, the panel is up less than a second after it,
# and the screen then shakes for 24 ticks: a picture taken before that is over can be moved by up to
# seven rows.
settle() { sleep 5.5; }

# Waits for the panel to be up and slid all the way, screenshots it and ends the game with JUMP.
# A game whose tower moved is the one that will be watched: its picture is taken once the screen is
# still. (A shaken picture can only look as if the hand had turned, never hide a turned hand.)
end_with_jump() {
    local i
    for i in $(seq 40); do
        e2e_shot play_game_over
        panel_up play_game_over && break
        sleep 1
    done
    panel_up play_game_over || e2e_fail "the character was never carried off the bottom"
    sleep 1  # the panel has slid all the way and JUMP is taken
    e2e_shot play_game_over
    clock_moved play_game_over && { settle; e2e_shot play_game_over; }
    tap space
    ended=$((ended + 1))
    e2e_wait_count " play ended" $ended
    log_has "  player quit after dying" && e2e_fail "the game ended by ESC, not by JUMP"
    after_game
    [ $ended = 2 ] && save_checks
    menu_up
}

# A game that ended is saved as replays/last_game.krp, and the replay tool confirms it. When it scored it enters the seeded tables: the
# initials are typed with a step back (q, x, Backspace, z, b gives QZB) and tower.cfg then holds them
# with the score, floor and combo of the saved replay's header.
qualified=0
saved=0
after_game() {
    local header
    header=$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" krp "$E2E_DIR/game/replays/last_game.krp") ||
        e2e_fail "replays/last_game.krp is missing or not a valid replay after game $ended"
    set -- $header # score S floor F combo C steps N name NAME
    [ "${10}" = Gorvin ] || e2e_fail "last_game.krp names its player ${10}"
    # The game as recorded from the keys plays again, headless, to the end its header claims.
    "$E2E_DIR/game/krestal-replay" verify "$E2E_DIR/game/replays/last_game.krp" >"$E2E_ARTIFACTS/verify.txt" ||
        e2e_fail "the replay tool does not confirm game $ended: $(cat "$E2E_ARTIFACTS/verify.txt")"
    if [ "$2" = 0 ]; then
        sleep 1
        [ "$(e2e_log | grep -cxF " player qualified for highscore")" = $qualified ] ||
            e2e_fail "a game without a score asked for initials"
        return
    fi
    qualified=$((qualified + 1))
    e2e_wait_count " player qualified for highscore" $qualified
    sleep 2.5 # the panel slides in; keys typed before it is up are dropped
    e2e_shot initials_panel
    e2e_key q x BackSpace z b
    saved=$((saved + 1))
    e2e_wait_count "  saving config and scores" $saved
    local cfg table
    cfg=$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" cfg "$E2E_DIR/game/tower.cfg")
    for table in score floor combo; do
        grep -qxF "$table QZB $2 $4 $6" <<<"$cfg" ||
            e2e_fail "tower.cfg has no $table entry QZB $2 $4 $6 (the replay's header); it holds: $cfg"
    done
    echo "game $ended: score $2, floor $4, combo $6 entered as QZB"
}

# The after-game menu is up and reads keys (every game that ended, not the first one that was quit).
menu_up() {
    e2e_wait_count " replay_menu launched" $((ended - 1))
    sleep 1.5
}
type_text() { xdotool type --delay 120 "$1"; sleep 0.3; }
erase() { local i; for i in $(seq "$1"); do xdotool key BackSpace; sleep 0.06; done; sleep 0.3; }
step() { e2e_key "$@"; sleep 0.5; }
inspect() { ( cd "$E2E_DIR" && "$KRESTAL_INSPECT" krp "$1" ); }
inspect_seed() { ( cd "$E2E_DIR" && "$KRESTAL_INSPECT" seed "$1" ); }

# "Save Replay" on the first game that ended: the name typed, the file name offered from the name and
# the game's score, floor and combo, saved as a .krp file; the same again asks before overwriting ("no"
# keeps the file, "yes" overwrites it); a file name leaving replays/ is refused; a temporary file that
# was replaced by another valid replay is refused as a mismatch. The cursor ends on "Play Again".
save_checks() {
    local replays=$E2E_DIR/game/replays header offered
    header=$(inspect "$replays/last_game.krp") || e2e_fail "no valid last_game.krp to save"
    set -- $header
    offered="Ann_Lee_$2_$4_$6"
    menu_up
    e2e_shot after_game_menu
    step Down Down Return
    e2e_wait_log "  save replay selected"
    type_text "Ann Lee"
    step Return
    e2e_shot save_offered_name
    step Return
    e2e_wait_count "  replay saved as replays/$offered.krp" 1
    e2e_shot save_saved
    step Return
    [ "$(inspect "$replays/$offered.krp")" = "score $2 floor $4 combo $6 steps $8 name Ann Lee" ] ||
        e2e_fail "replays/$offered.krp is not the game named Ann Lee: $(inspect "$replays/$offered.krp")"
    # Again: the name is remembered, the same file name offered, and the file exists.
    step Return
    e2e_wait_count "  save replay selected" 2
    step Return Return
    e2e_wait_count "  replays/$offered.krp exists" 1
    e2e_shot save_overwrite_question
    step Return                       # "no"
    step Return                       # the same file name again
    e2e_wait_count "  replays/$offered.krp exists" 2
    [ "$(e2e_log | grep -cxF "  replay saved as replays/$offered.krp")" = 1 ] || e2e_fail "saved over the file after \"no\""
    step Left Return                  # "yes"
    e2e_wait_count "  replay saved as replays/$offered.krp" 2
    step Return
    # A file name that leaves replays/, then a temporary file that is another game.
    cp "$replays/last_game.krp" "$E2E_DIR/last_game.keep"
    cp "${KRESTAL_GOLDEN_KRP:?}" "$replays/last_game.krp"
    step Return
    e2e_wait_count "  save replay selected" 3
    step Return
    erase $((${#offered} + 2))
    type_text "../escaped"
    step Return
    e2e_wait_log "  replay not saved: A file name cannot hold / \\ or :"
    e2e_shot save_refused_name
    step Return
    erase 12
    type_text "edited"
    step Return
    e2e_wait_log "  replay not saved: Temporary file mismatch."
    e2e_shot save_mismatch
    step Return
    step Escape                       # leaves the dialog from the name field
    cp "$E2E_DIR/last_game.keep" "$replays/last_game.krp"
    ls "$E2E_DIR/game" "$replays" | grep -q "escaped\|edited" && e2e_fail "a refused save wrote a file"
    e2e_shot after_game_menu_again
    step Up Up
}

ended=1
moved=0
# One full-speed jump from the ground floor pushes the view by about 90 pixels, not enough to start
# the tower, and the ground floor has left the window when the character comes down; whether it
# lands on a platform on the way is up to the tower of that game, so several games may be needed.
climb_deadline=$((SECONDS + 360))
for game in $(seq 20); do
    [ $SECONDS -lt $climb_deadline ] || break
    sleep 1
    tap Return  # "Start Game" in the main menu, then "Play Again" in the after-game menu
    e2e_wait_count " play started" $((ended + 1))
    [ "$(e2e_log | grep -cxF "  play again selected")" = $((game - 1)) ] || e2e_fail "game $game was not started by Play Again"
    sleep 1.5  # the game has faded in
    e2e_shot climb_start
    climb
    [ "$(e2e_log | grep -cxF " play ended")" = $ended ] || e2e_fail "the game ended while climbing"
    echo "climbing game $game: $outcome"
    [ $outcome = none ] && break
    end_with_jump
    if [ $game = 1 ]; then
        seed=$(inspect_seed "$E2E_DIR/game/replays/last_game.krp")
        [ "$seed" = "$straight_seed" ] || e2e_fail "the first climbing game had tower seed $seed, not $straight_seed:" \
            "the game now draws from rand otherwise between its start and that game than straight-tower in krestal_inspect assumes"
    fi
    clock_moved play_game_over && { moved=1; break; }
done
[ $moved = 1 ] || e2e_fail "in $game games and six minutes the tower never moved by itself"

# Watching that game through "Watch Replay": the replay panel shows, RIGHT fast-forwards, SPACE pauses,
# and the playback ends on the same score, floor and combo as the game did. Back in the after-game
# menu, "Main Menu".
watch_last_game() {
    step Down Return
    e2e_wait_log "  view replay selected"
    e2e_wait_log " preparing to show replay"
    e2e_wait_count " play started" $((ended + 1))
    sleep 1
    e2e_shot replay_start
    tap space
    e2e_wait_log "  replay paused"
    sleep 0.5
    tap space
    e2e_wait_log "  replay unpaused"
    xdotool keydown Right
    for i in $(seq 40); do
        sleep 1
        e2e_shot replay_game_over
        panel_up replay_game_over && break
    done
    xdotool keyup Right
    panel_up replay_game_over || e2e_fail "the playback never reached its game-over panel"
    settle
    e2e_shot replay_game_over
    # The panel's score, floor and combo, and the left wall with the clock and the score line (the wall
    # shows how far the view scrolled); the panel's title cycles its colours, so it stays out.
    for region in 380x120+130+270 74x480+0+0; do
        [ "$(differing_pixels play_game_over replay_game_over $region)" = 0 ] ||
            e2e_fail "the playback ended differently from the game in $region (compare play_game_over.png and replay_game_over.png)"
    done
    tap space
    e2e_wait_log "  quit from replay after death"
    e2e_wait_count " play ended" $((ended + 1))
    # Back in the after-game menu: "Main Menu" ends the recorded game, which frees its character.
    local freed
    freed=$(e2e_log | grep -cxF " freeing custom data")
    sleep 1.5
    step Escape Escape
    e2e_wait_count " freeing custom data" $((freed + 1))
}
watch_last_game

e2e_wait_menu
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
echo "screenshots in $E2E_ARTIFACTS"
