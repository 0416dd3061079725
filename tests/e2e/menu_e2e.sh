#!/usr/bin/env bash
# The front end walked with real key presses (each held until the game's tick saw it): every page of the menu, one option of each kind changed
# (character, start floor, choice, yes/no with a switch to full screen and back, sliders, key capture
# and a capture cut short with ESC), the instructions, leaving through Exit and the credits. The
# changes are read back from tower.cfg, and the next start comes up with the chosen character.
. "$(dirname "$0")/lib.sh"
SETTINGS_TOOL=${3:?settings tool}
E2E_KEYS=x
e2e_start
game=$E2E_DIR/game
shots=menu

# A character right after the first one: the first one with red and blue swapped in its palette, so
# that the whole front end changes colour when it is chosen.
first=$(basename "$(ls -d "$game"/characters/*/ | head -1)")
night=${first}_night
cp -a "$game/characters/$first" "$game/characters/$night"
mv "$game/characters/$night/$first.txt" "$game/characters/$night/$night.txt"
sheet=$(sed -n 's/^\[frames\] *//p' "$game/characters/$night/$night.txt")
perl -0777 -pi -e 'my $p = length($_) - 768;
    for my $i (1 .. 255) { my ($r, $g, $b) = unpack("C3", substr($_, $p + 3 * $i, 3));
                           substr($_, $p + 3 * $i, 3) = pack("C3", $b, $g, $r); }' \
    "$game/characters/$night/$sheet"

settings() { ( cd "$E2E_DIR" && "$SETTINGS_TOOL" "$@" ); }
# Three start floors unlocked, everything else as a first start has it.
settings game/tower.cfg max_start_floor=3 || e2e_fail "could not prepare tower.cfg"

# Mean red and blue of a screenshot's region, "r b" in 0..1.
colours() { convert "$E2E_ARTIFACTS/$1.png" -crop "$2" -format '%[fx:mean.r] %[fx:mean.b]' info:; }
page() { e2e_shot "${shots}_$1"; }
# Leaves a page with ESC (cursor to Back) and ESC again (Back).
back() { e2e_key Escape Escape; }

e2e_run
e2e_wait_menu
page main
e2e_key Down Down Down Return
page options

# Game Options: the next character and the second start floor.
e2e_key Return
page game_options
e2e_key Right
sky=200x60+0+150
read -r r0 b0 <<<"$(colours ${shots}_game_options $sky)"
# The picture is taken a few ticks at a time until the sky turns red (the palette follows within a
# frame or two), or a second of the game's ticks has passed.
for i in $(seq 10); do
    page character
    read -r r1 b1 <<<"$(colours ${shots}_character $sky)"
    awk -v r1="$r1" -v b1="$b1" 'BEGIN { exit !(r1 > b1 + 0.1) }' && break
    e2e_script "wait 5"
done
awk -v r0="$r0" -v b0="$b0" -v r1="$r1" -v b1="$b1" 'BEGIN { exit !(b0 > r0 + 0.1 && r1 > b1 + 0.1) }' ||
    e2e_fail "the palette did not follow the character (sky r/b $r0/$b0 before, $r1/$b1 after)"
e2e_key Down Right Right
page start_floor
back

# GFX OPTIONS: Eye Candy one step towards None; full screen on and back off.
e2e_key Down Return
page gfx
e2e_key Left Down Return
e2e_wait_log "Switching to fullscreen (640x480)"
e2e_script "wait 5" # the log line comes before the switch; the menu ticks again after it
page fullscreen
e2e_key Return
e2e_wait_log "Switching to window (640x480)"
e2e_script "wait 5"
page gfx_after
back

# Sound Options: Sound one step up, Music two down.
e2e_key Down Return
page sound
e2e_key Right Down Left Left
page sound_after
back

# Controls: JUMP becomes X; a capture of PAUSE cut short with ESC keeps P; ReJump off.
e2e_key Down Return
page controls
e2e_key Down Down Return
page capture
e2e_key x
e2e_key Down Return
e2e_key Escape
e2e_key Down Return
page controls_after
back
back

# The instructions, then Exit and the credits.
e2e_key Up Return
page instructions
e2e_key Return
e2e_key Down Down Return
e2e_wait_log "Showing credits"
E2E_EXIT_OK=1 e2e_script "wait 25"
e2e_shot ${shots}_credits
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC, expected 0"
log=$(e2e_log)
[ "$(printf '%s\n' "$log" | grep -c '^Switching to')" = 2 ] || e2e_fail "expected one log line per mode switch"
printf '%s\n' "$log" | grep -qxF " instructions selected" || e2e_fail "the instructions were not shown"

expected="music_volume 100
sound_volume 175
eye_candy 1
rejump 0
fullscreen 0
start_floor 2
max_start_floor 3
key_left 82
key_right 83
key_jump 24
key_pause 16
character $night"
kept=$(settings game/tower.cfg)
[ "$kept" = "$expected" ] || e2e_fail "tower.cfg holds
$kept
expected
$expected"

# The next start selects the saved character and shows its colours from the first frame.
e2e_run
e2e_wait_menu
e2e_log | grep -qxF " getting palette from <(1) $night>" || e2e_fail "the saved character was not selected"
e2e_script "wait 2" # the menu ticks only once it has faded in
e2e_shot ${shots}_restart
read -r r2 b2 <<<"$(colours ${shots}_restart $sky)"
awk -v r="$r2" -v b="$b2" 'BEGIN { exit !(r > b + 0.1) }' || e2e_fail "the restart shows other colours ($r2/$b2)"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC after the restart"
echo "screenshots in $E2E_ARTIFACTS"
echo PASS
