#!/usr/bin/env bash
# Scripted games, keys fed by the game's tick through its input script: standing still, pausing,
# leaving with ESC twice; then a game climbed by holding JUMP until the tower moves by itself, which
# carries the character off to the game-over panel. After it the initials, and the after-game menu:
# "Save Replay" with its offered file name, the overwrite question, a refused file name and a changed
# temporary file; "Watch Replay" plays the game to the same panel.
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

# Tables of zero rows: every game that scores enters all three.
( cd "$E2E_DIR" && "${KRESTAL_INSPECT:?}" cfg-low "$E2E_DIR/game/tower.cfg" ) || e2e_fail "cannot seed tower.cfg"
# The game's clock stands still at a second chosen so that its second game, the first climbing one,
# has a column of platforms above the character: holding JUMP for the ticks given climbs it until the
# tower moves by itself.
read -r clock_second straight_seed jump_ticks <<<"$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" straight-tower 1790000000)"
[ "$jump_ticks" ] || e2e_fail "no start gives a tower to climb straight up"
export LD_PRELOAD=${KRESTAL_FIXED_CLOCK:?} KRESTAL_FIXED_TIME=$clock_second
e2e_run
unset LD_PRELOAD KRESTAL_FIXED_TIME
e2e_wait_menu

# Standing still: the tower and the clock never move.
e2e_step "start a game from the main menu"
e2e_key Return
e2e_wait_log " play started"
for line in " init new game" " setting up for replay recording" " creating map layout" \
            " setting up play data"; do
    log_has "$line" || e2e_fail "missing log line: $line"
done
e2e_script "wait 50"
e2e_shot play_still_a
e2e_script "wait 150"
e2e_shot play_still_b
[ "$(differing_pixels play_still_a play_still_b $STILL_REGION)" = 0 ] || e2e_fail "the tower or the clock moved while standing still"

# Pause and resume.
# A few keys on each screen are real X key presses, so the keyboard path stays tested; each is held
# until the game's tick saw it.
e2e_step "pause with P"
e2e_xkey p
e2e_wait_log "  game paused"
e2e_shot play_paused
e2e_step "resume with any key"
e2e_xkey a
e2e_wait_log "  game unpaused"

# ESC once shows the exit prompt, a second ESC leaves without any end-of-game screens.
e2e_step "ESC: the exit prompt"
e2e_key Escape
e2e_wait_log "  game paused with esc"
e2e_shot play_exit_prompt
e2e_step "ESC again: leave the game"
e2e_key Escape
e2e_wait_log "  game quit from esc pause"
e2e_wait_log " play ended"
e2e_wait_log " freeing custom data"
[ -e "$E2E_DIR/game/replays/last_game.krp" ] && e2e_fail "a game left at the exit prompt was saved"

# The game-over panel's dark blue shows where the tower's bricks are tan.
panel_up() {
    [ "$(convert "$E2E_ARTIFACTS/$1.png" -crop 60x10+300+395 -format '%[fx:mean.b > mean.r + 0.15 ? 1 : 0]' info:)" = 1 ]
}
clock_moved() { [ "$(differing_pixels climb_start "$1" $CLOCK_REGION)" != 0 ]; }

# The splat comes up to 250 ticks after the fall, and the screen then shakes for 24 ticks: the
# picture is taken once that is over, with the panel up.
after_the_fall() {
    e2e_wait_count "  character fell" "$1"
    e2e_script "wait 300"
}

# A game that ended is saved as replays/last_game.krp, and the replay tool confirms it. When it scored it enters the seeded tables: the
# initials are typed with a step back (q, x, Backspace, z, b gives QZB) and tower.cfg then holds them
# with the score, floor and combo of the saved replay's header.
qualified=0
after_game() {
    local header
    header=$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" krp "$E2E_DIR/game/replays/last_game.krp") ||
        e2e_fail "replays/last_game.krp is missing or not a valid replay after the climbing game"
    set -- $header # score S floor F combo C steps N name NAME
    [ "${10}" = Gorvin ] || e2e_fail "last_game.krp names its player ${10}"
    # The game as recorded from the keys plays again, headless, to the end its header claims.
    "$E2E_DIR/game/krestal-replay" verify "$E2E_DIR/game/replays/last_game.krp" >"$E2E_ARTIFACTS/verify.txt" ||
        e2e_fail "the replay tool does not confirm the climbing game: $(cat "$E2E_ARTIFACTS/verify.txt")"
    [ "$2" != 0 ] || e2e_fail "the climbing game scored nothing"
    e2e_step "type the initials"
    e2e_wait_log "  typing initials"
    e2e_shot initials_panel
    # BACKSPACE held steps back every 8 ticks: it goes through the script, held for a set time.
    e2e_xkey q x
    e2e_key BackSpace
    e2e_xkey z b
    e2e_wait_count "  saving config and scores" 1
    local cfg table
    cfg=$(cd "$E2E_DIR" && "$KRESTAL_INSPECT" cfg "$E2E_DIR/game/tower.cfg")
    for table in score floor combo; do
        grep -qxF "$table QZB $2 $4 $6" <<<"$cfg" ||
            e2e_fail "tower.cfg has no $table entry QZB $2 $4 $6 (the replay's header); it holds: $cfg"
    done
    echo "climbing game: score $2, floor $4, combo $6 entered as QZB"
}

type_text() {
    local text=$1 i c keys=()
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case $c in " ") c=space ;; .) c=period ;; /) c=slash ;; esac
        keys+=("$c")
    done
    e2e_key "${keys[@]}"
}
erase() { local i; for i in $(seq "$1"); do e2e_key BackSpace; done; }
inspect() { ( cd "$E2E_DIR" && "$KRESTAL_INSPECT" krp "$1" ); }
inspect_seed() { ( cd "$E2E_DIR" && "$KRESTAL_INSPECT" seed "$1" ); }

# "Save Replay" on the game that ended: the name typed, the file name offered from the name and the
# game's score, floor and combo, saved as a .krp file; the same again asks before overwriting ("no"
# keeps the file, "yes" overwrites it); a file name leaving replays/ is refused; a temporary file that
# was replaced by another valid replay is refused as a mismatch. The cursor ends on "Play Again".
save_checks() {
    local replays=$E2E_DIR/game/replays header offered
    header=$(inspect "$replays/last_game.krp") || e2e_fail "no valid last_game.krp to save"
    set -- $header
    offered="Ann_Lee_$2_$4_$6"
    e2e_wait_count " replay_menu launched" 1
    e2e_shot after_game_menu
    e2e_step "choose Save Replay in the after-game menu"
    e2e_xkey Down Down Return
    e2e_wait_count "  save replay selected" 1
    e2e_step "type the player's name and take the offered file name"
    type_text "Ann Lee"
    e2e_xkey Return
    e2e_shot save_offered_name
    e2e_key Return
    e2e_wait_count "  replay saved as replays/$offered.krp" 1
    e2e_shot save_saved
    e2e_key Return
    [ "$(inspect "$replays/$offered.krp")" = "score $2 floor $4 combo $6 steps $8 name Ann Lee" ] ||
        e2e_fail "replays/$offered.krp is not the game named Ann Lee: $(inspect "$replays/$offered.krp")"
    # Again: the name is remembered, the same file name offered, and the file exists.
    e2e_step "Save Replay again: the overwrite question"
    e2e_key Return
    e2e_wait_count "  save replay selected" 2
    e2e_key Return Return
    e2e_wait_count "  replays/$offered.krp exists" 1
    e2e_shot save_overwrite_question
    e2e_step "answer no, then the same name again"
    e2e_key Return                    # "no"
    e2e_key Return                    # the same file name again
    e2e_wait_count "  replays/$offered.krp exists" 2
    [ "$(e2e_log | grep -cxF "  replay saved as replays/$offered.krp")" = 1 ] || e2e_fail "saved over the file after \"no\""
    e2e_step "answer yes"
    e2e_key Left Return               # "yes"
    e2e_wait_count "  replay saved as replays/$offered.krp" 2
    e2e_key Return
    # A file name that leaves replays/, then a temporary file that is another game.
    cp "$replays/last_game.krp" "$E2E_DIR/last_game.keep"
    cp "${KRESTAL_GOLDEN_KRP:?}" "$replays/last_game.krp"
    e2e_step "Save Replay under a name leaving replays/"
    e2e_key Return
    e2e_wait_count "  save replay selected" 3
    e2e_key Return
    erase $((${#offered} + 2))
    type_text "../escaped"
    e2e_key Return
    e2e_wait_log "  replay not saved: A file name cannot hold / \\ or :"
    e2e_shot save_refused_name
    e2e_step "save over a temporary file that is another game"
    e2e_key Return
    erase 12
    type_text "edited"
    e2e_key Return
    e2e_wait_log "  replay not saved: Temporary file mismatch."
    e2e_shot save_mismatch
    e2e_key Return
    e2e_key Escape                    # leaves the dialog from the name field
    cp "$E2E_DIR/last_game.keep" "$replays/last_game.krp"
    ls "$E2E_DIR/game" "$replays" | grep -q "escaped\|edited" && e2e_fail "a refused save wrote a file"
    e2e_shot after_game_menu_again
    e2e_key Up Up
}

# The climbing game: "Start Game" again, JUMP held for the ticks straight-tower found, then let go.
# The pushes have carried the view past the point where the tower moves by itself, and the clock hand
# turns; the character standing still is soon carried off the bottom.
e2e_step "start the climbing game"
e2e_key Return
e2e_wait_count " play started" 2
e2e_shot climb_start
e2e_step "climb: JUMP held for $jump_ticks ticks"
e2e_hold space "$(awk -v t="$jump_ticks" 'BEGIN { print t / 50 }')"
e2e_step "the tower carries the character off the bottom"
E2E_TIMEOUT=120 after_the_fall 1
e2e_shot play_game_over
panel_up play_game_over || e2e_fail "no game-over panel after the fall"
clock_moved play_game_over || e2e_fail "the tower never moved by itself (the clock hand stands where it started)"
log_has "  player quit after dying" && e2e_fail "the game ended by ESC, not by JUMP"
e2e_step "end the game with JUMP"
e2e_script "press space 1"
e2e_wait_count " play ended" 2
seed=$(inspect_seed "$E2E_DIR/game/replays/last_game.krp")
[ "$seed" = "$straight_seed" ] || e2e_fail "the climbing game had tower seed $seed, not $straight_seed:" \
    "the game now draws from rand otherwise between its start and that game than straight-tower in krestal_inspect assumes"
after_game
save_checks

# Watching that game through "Watch Replay": the replay panel shows, SPACE pauses, RIGHT fast-forwards,
# and the playback ends on the same score, floor and combo as the game did. Back in the after-game
# menu, "Main Menu".
watch_last_game() {
    e2e_step "Watch Replay"
    e2e_key Down Return
    e2e_wait_log "  view replay selected"
    e2e_wait_log " preparing to show replay"
    e2e_wait_count " play started" 3
    e2e_script "wait 50"
    e2e_shot replay_start
    e2e_step "pause and resume the replay with SPACE"
    e2e_key space
    e2e_wait_log "  replay paused"
    e2e_key space
    e2e_wait_log "  replay unpaused"
    e2e_step "fast-forward the replay to its fall"
    e2e_script "down Right"
    e2e_wait_count "  character fell" 2
    e2e_script "up Right"
    after_the_fall 2
    e2e_shot replay_game_over
    panel_up replay_game_over || e2e_fail "the playback never reached its game-over panel"
    # The panel's score, floor and combo, and the left wall with the clock and the score line (the wall
    # shows how far the view scrolled); the panel's title cycles its colours, so it stays out.
    for region in 380x120+130+270 74x480+0+0; do
        [ "$(differing_pixels play_game_over replay_game_over $region)" = 0 ] ||
            e2e_fail "the playback ended differently from the game in $region (compare play_game_over.png and replay_game_over.png)"
    done
    e2e_step "leave the replay with JUMP"
    e2e_script "press space 1"
    e2e_wait_log "  quit from replay after death"
    e2e_wait_count " play ended" 3
    # Back in the after-game menu: "Main Menu" ends the recorded game, which frees its character.
    e2e_step "Main Menu from the after-game menu"
    e2e_script "wait 10"
    local freed
    freed=$(e2e_log | grep -cxF " freeing custom data")
    e2e_key Escape Escape
    e2e_wait_count " freeing custom data" $((freed + 1))
}
watch_last_game

e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
echo "screenshots in $E2E_ARTIFACTS"
