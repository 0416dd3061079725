#!/usr/bin/env bash
# The replay browser, its keys through the game's input script, on a folder of replays a player may
# have: renaming keeps the file and its date; each sort key puts the expected replay first, which DEL
# (asking first) then removes alone; a damaged replay cannot be deleted; a sub-folder is entered and
# left; a chosen replay plays to its end and the menu comes back on "Load Replay"; a folder that
# vanished shows an empty list on which every key is safe; the close button leaves from the browser
# and from the folder dialog.
. "$(dirname "$0")/lib.sh"
CLOSE_WINDOW=${2:?close_window helper}
INSPECT=${KRESTAL_INSPECT:?}
golden=${KRESTAL_GOLDEN_KRP:?replay file of a whole game}
e2e_start
r=$E2E_DIR/game/replays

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
delete_answering() { e2e_key Delete "$@"; }
insert_f2() { e2e_script "down Insert" "press F2 6" "up Insert" "wait 6"; }

e2e_run
e2e_wait_menu
e2e_key Down Return
e2e_wait_log " load replay selected"
e2e_script "wait 2"
e2e_shot browser_open
e2e_log | grep -qF "Saved replays cannot" && e2e_fail "the placeholder panel showed"

# Renaming: F2 does nothing before F12; after it, with INSERT held, the name inside changes.
e2e_key Down Down Down
e2e_shot browser_aaron
insert_f2
e2e_shot browser_f2_alone
same_picture browser_aaron browser_f2_alone || e2e_fail "F2 did something before F12"
e2e_key F12
insert_f2
e2e_shot browser_rename
e2e_key BackSpace BackSpace BackSpace N e w Return
inspect krp "$r/aaron.krp" | grep -q "score 1 floor 1 combo 1 steps .* name New$" || e2e_fail "rename: $(inspect krp "$r/aaron.krp")"
[ "$(inspect date "$r/aaron.krp")" = " 5 Nov 2005" ] || e2e_fail "rename changed the date: $(inspect date "$r/aaron.krp")"
expect_files "aaron.krp alpha.krp bravo.krp charlie.KRP damaged.krp golden.krp" "renaming"

# Each sort key puts its best replay in the first file row, where the cursor stays (row 3). The first
# is a real X key press, so the browser's keyboard path stays tested.
e2e_xkey s
delete_answering Left Return
expect_files "aaron.krp bravo.krp charlie.KRP damaged.krp golden.krp" "deleting the best score"
e2e_key c
delete_answering Left Return
expect_files "aaron.krp charlie.KRP damaged.krp golden.krp" "deleting the best combo"
e2e_key f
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
e2e_key Down
delete_answering Left Return
[ -e "$r/sub/inner.krp" ] && e2e_fail "the replay in the sub-folder was not deleted"
expect_files "aaron.krp damaged.krp golden.krp" "deleting in the sub-folder"
e2e_key Return                                     # on ".." (the cursor went back to the first row)
e2e_key Down Down Down Down Down
e2e_shot browser_golden
e2e_key Return
e2e_wait_log " play started"
e2e_log | grep -qxF " preparing to show replay" || e2e_fail "the chosen replay did not play back"
e2e_script "down Right"                            # RIGHT fast-forwards a replay
e2e_wait_log "  character fell"
e2e_script "up Right" "press space 1"              # one tick of JUMP: held on, it would reach the menu
e2e_wait_log "  quit from replay after death"
e2e_key Return                                     # the menu is back on "Load Replay"
e2e_wait_count " load replay selected" 2
[ "$(e2e_log | grep -cxF " load replay selected")" = 2 ] || e2e_fail "the menu was not on Load Replay after the replay"

# A folder that vanishes while it is browsed: an empty list, where every key is safe.
e2e_key Down Return
rmdir "$r/empty" || e2e_fail "cannot remove the empty folder"
e2e_key n
e2e_key Down Up Down Return space Delete F12
insert_f2
e2e_key Up Down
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
e2e_key F1                                         # the folder dialog ticks too: the keys finish in it
e2e_shot browser_folder_dialog
close_window
clean_exit "the close button in the folder dialog"
echo PASS
