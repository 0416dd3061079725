#!/usr/bin/env bash
# The replay browser with real key presses, on a folder of replays a player may have: renaming keeps
# the file and its date; each sort key puts the expected replay first, which DEL (asking first) then
# removes alone; a damaged replay cannot be deleted; a sub-folder is entered and left; a chosen replay
# plays to its end and the menu comes back on "Load Replay"; a folder that vanished shows an empty list
# on which every key is safe; the close button leaves from the browser and from the folder dialog.
. "$(dirname "$0")/lib.sh"
CLOSE_WINDOW=${2:?close_window helper}
INSPECT=${KRESTAL_INSPECT:?}
golden=${KRESTAL_GOLDEN_KRP:?replay file of a whole game}
e2e_start
r=$E2E_DIR/game/replays
# The folder selector behind F1 is Allegro's own dialog, which runs no game ticks, so the input script
# cannot reach it: this test keeps pressing real keys on a timer.
e2e_key() {
    local k
    for k in "$@"; do
        xdotool keydown "$k"; sleep 0.12; xdotool keyup "$k"
        sleep 0.15
    done
}
e2e_hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
e2e_wait_menu() { e2e_wait_log "MAIN MENU LOOP"; sleep 1.2; }

# The fixture. Header values (score combo floor) are labels only: every file plays the golden game.
relabel() { ( cd "$E2E_DIR" && "$INSPECT" relabel "$golden" "$@" ) || e2e_fail "cannot seed $2"; }
relabel "$r/aaron.krp" Old 1 1 1 5 11 2005
relabel "$r/alpha.krp" Ann 900 2 10
relabel "$r/bravo.krp" Bob 500 9 40
relabel "$r/charlie.KRP" Cat 100 3 90
cp "$golden" "$r/golden.krp"                      # 145 5 12
cp "$golden" "$r/damaged.krp"                     # one input step changed: its checksum fails
printf '\x55' | dd of="$r/damaged.krp" bs=1 seek=103 conv=notrunc 2>/dev/null
echo "some other program's file" > "$r/foreign.krp"
mkfifo "$r/pipe.krp"
mkdir "$r/sub" "$r/empty"
relabel "$r/sub/inner.krp" Inner 7 7 7
# Listed: .. empty sub | aaron alpha bravo charlie.KRP damaged golden (by name at first)

files() { ( cd "$r" && ls -1 | grep -i '\.krp$' | grep -v -e pipe -e foreign | sort | tr '\n' ' ' ); }
expect_files() { [ "$(files)" = "$1 " ] || e2e_fail "after $2 the folder holds: $(files)"; }
inspect() { ( cd "$E2E_DIR" && "$INSPECT" "$@" ); }
close_window() { "$CLOSE_WINDOW" "$(e2e_window)" || e2e_fail "the close request could not be sent"; }
clean_exit() {
    e2e_wait_exit
    [ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after $1"
}
same_picture() { [ "$(compare -metric AE "$E2E_ARTIFACTS/$1.png" "$E2E_ARTIFACTS/$2.png" null: 2>&1)" = 0 ]; }
delete_answering() { e2e_key Delete; sleep 0.4; e2e_key "$@"; sleep 0.8; }
insert_f2() { xdotool keydown Insert; sleep 0.05; e2e_key F2; xdotool keyup Insert; sleep 0.4; }

e2e_run
e2e_wait_menu
e2e_key Down Return
e2e_wait_log " load replay selected"
sleep 0.8
e2e_shot browser_open
e2e_log | grep -qF "Saved replays cannot" && e2e_fail "the placeholder panel showed"

# Renaming: F2 does nothing before F12; after it, with INSERT held, the name inside changes.
e2e_key Down Down Down
sleep 1
e2e_shot browser_aaron
insert_f2
sleep 0.6
e2e_shot browser_f2_alone
same_picture browser_aaron browser_f2_alone || e2e_fail "F2 did something before F12"
e2e_key F12
insert_f2
e2e_shot browser_rename
e2e_key BackSpace BackSpace BackSpace N e w Return
sleep 0.5
inspect krp "$r/aaron.krp" | grep -q "score 1 floor 1 combo 1 steps .* name New$" || e2e_fail "rename: $(inspect krp "$r/aaron.krp")"
[ "$(inspect date "$r/aaron.krp")" = " 5 Nov 2005" ] || e2e_fail "rename changed the date: $(inspect date "$r/aaron.krp")"
expect_files "aaron.krp alpha.krp bravo.krp charlie.KRP damaged.krp golden.krp" "renaming"

# Each sort key puts its best replay in the first file row, where the cursor stays (row 3).
e2e_key s
delete_answering Left Return
expect_files "aaron.krp bravo.krp charlie.KRP damaged.krp golden.krp" "deleting the best score"
e2e_key c
delete_answering Left Return
expect_files "aaron.krp charlie.KRP damaged.krp golden.krp" "deleting the best combo"
e2e_key f
sleep 0.3
e2e_shot browser_by_floor
delete_answering Left Return
expect_files "aaron.krp damaged.krp golden.krp" "deleting the highest floor"
e2e_key n
delete_answering Return                           # the answer starts as no
expect_files "aaron.krp damaged.krp golden.krp" "declining a delete"
e2e_key Down                                       # the damaged replay: no question is asked
delete_answering Left Return
expect_files "aaron.krp damaged.krp golden.krp" "DEL on a damaged replay"

# Into the sub-folder (its replay deleted proves where we were), back up, and play golden.krp.
e2e_key Up Up Return
sleep 0.3
e2e_key Down
delete_answering Left Return
[ -e "$r/sub/inner.krp" ] && e2e_fail "the replay in the sub-folder was not deleted"
expect_files "aaron.krp damaged.krp golden.krp" "deleting in the sub-folder"
e2e_key Return                                     # on ".." (the cursor went back to the first row)
sleep 0.3
e2e_key Down Down Down Down Down
sleep 0.3
e2e_shot browser_golden
e2e_key Return
e2e_wait_log " play started"
e2e_log | grep -qxF " preparing to show replay" || e2e_fail "the chosen replay did not play back"
xdotool keydown Right; sleep 6; xdotool keyup Right  # RIGHT fast-forwards a replay
sleep 3
e2e_hold space 0.3
e2e_wait_log "  quit from replay after death"
sleep 2
e2e_key Return                                     # the menu is back on "Load Replay"
sleep 0.8
[ "$(e2e_log | grep -cxF " load replay selected")" = 2 ] || e2e_fail "the menu was not on Load Replay after the replay"

# A folder that vanishes while it is browsed: an empty list, where every key is safe.
e2e_key Down Return
sleep 0.3
rmdir "$r/empty" || e2e_fail "cannot remove the empty folder"
e2e_key n
e2e_key Down Up Down Return space Delete F12
insert_f2
e2e_key Up Down
sleep 0.3
e2e_shot browser_empty
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game died on an empty list"
[ "$(e2e_log | grep -cxF " play started")" = 1 ] || e2e_fail "a replay played from an empty list"
close_window
clean_exit "the close button in the browser"

# The close button while the folder dialog is open.
e2e_run
e2e_wait_menu
e2e_key Down Return
e2e_wait_log " load replay selected"
sleep 0.5
e2e_key F1
sleep 1
e2e_shot browser_folder_dialog
close_window
clean_exit "the close button in the folder dialog"
echo PASS
