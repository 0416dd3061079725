#!/usr/bin/env bash
# What a player hears, captured without a sound card: ALSA's file plugin writes everything the game
# plays into a WAV file that sox then measures. The menu and the game play their music; with the
# music off, the menu's cursor sound and a jump are heard within a few ticks of their keys; a character datafile brings its own
# sounds and music; with the Sound volume at 0 as well, a game is silent.
. "$(dirname "$0")/lib.sh"
SETTINGS_TOOL=${3:?settings tool}
e2e_start
game=$E2E_DIR/game
cat > "$E2E_DIR/alsa.conf" <<'EOF'
pcm.!default { type plug; slave { pcm "capture_tee"; format S16_LE; rate 44100; channels 2 } }
pcm.capture_tee {
    type file
    slave.pcm "null"
    format "wav"
    file { @func getenv; vars [ CAPTURE_WAV ]; default "capture.wav" }
}
ctl.!default { type hw; card 0 }
EOF
# Small periods make the file plugin take the sound at about the pace it is played.
printf '[sound]\nalsa_fragsize = 441\n' > "$game/allegro.cfg"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$E2E_DIR/alsa.conf
BYTES_PER_SECOND=$((44100 * 4))

# Seconds of sound in the capture so far (the WAV header is 44 bytes).
captured_seconds() {
    local size; size=$(stat -c %s "$CAPTURE_WAV" 2>/dev/null || echo 44)
    awk -v s="$size" -v r="$BYTES_PER_SECOND" 'BEGIN { printf "%.3f", (s - 44) / r }'
}
# RMS level of the capture, mixed to mono, from START for DURATION seconds.
rms() { sox --ignore-length "$CAPTURE_WAV" -n remix 1,2 trim "$1" "$2" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }

# One run with the given volumes (and character): menu, a game, a jump after the greeting, leave with ESC.
# Sets MENU_AT, CHANGE_AT, GAME_AT, JUMP_AT: capture seconds when the menu showed, the menu cursor
# moved, the game started, the jump key went down.
run_game() {
    local fields=(sound_volume="$1" music_volume="$2")
    [ $# -ge 3 ] && fields+=(character="$3")
    "$SETTINGS_TOOL" "$game/tower.cfg" "${fields[@]}" || e2e_fail "could not write tower.cfg"
    local all="$*"
    export CAPTURE_WAV=$E2E_DIR/capture_${all// /_}.wav
    e2e_run
    e2e_wait_menu
    MENU_AT=$(captured_seconds)
    # A second of the menu first: the quiet before the cursor moves is measured too. The cursor and
    # the jump are real key presses, timed from the moment each went down.
    e2e_script "wait 55"
    CHANGE_AT=$(captured_seconds)
    e2e_xkey Down
    e2e_key Up Return
    e2e_wait_log " play started"
    GAME_AT=$(captured_seconds)
    e2e_script "wait 165" # the greeting (2.3 s) is over
    JUMP_AT=$(captured_seconds)
    e2e_xkey space
    e2e_script "wait 30"  # the jump is heard before the exit prompt's sound
    e2e_key Escape
    e2e_wait_log "  game paused with esc"
    e2e_key Escape
    e2e_wait_log " freeing custom data"
    # Exit, then a further ESC cuts the credits short.
    e2e_leave
    E2E_EXIT_OK=1 e2e_script "press Escape 8"
    e2e_wait_exit
    [ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
    e2e_log | grep -qxF " no sound device: the game runs silent" && e2e_fail "the capture device was not used"
    [ -s "$CAPTURE_WAV" ] || e2e_fail "nothing was captured"
}

# Default volumes: the menu music and the game's music are heard.
run_game 150 150
menu=$(rms "$MENU_AT" 1)
ingame=$(rms "$(plus "$GAME_AT" 1.5)" 1)
above "$menu" 0.01 || e2e_fail "menu music not heard (RMS $menu)"
above "$ingame" 0.01 || e2e_fail "game music not heard (RMS $ingame)"

# Music off: the menu's cursor sound when it moves; quiet before the jump, the jump sound right
# after the key went down.
run_game 150 0
menu_quiet=$(rms "$(plus "$CHANGE_AT" -0.5)" 0.45)
change=$(rms "$CHANGE_AT" 0.4)
above 0.002 "$menu_quiet" || e2e_fail "the menu is not quiet with the music off (RMS $menu_quiet)"
above "$change" 0.005 || e2e_fail "the menu's cursor sound not heard within 0.4 s of the key (RMS $change)"
before=$(rms "$(plus "$JUMP_AT" -0.5)" 0.45)
after=$(rms "$JUMP_AT" 0.2)
above 0.002 "$before" || e2e_fail "not quiet before the jump (RMS $before)"
above "$after" 0.01 || e2e_fail "jump not heard within 0.2 s of the key (RMS $after)"

# Pimsa brings her sounds and music in her datafile: her music plays instead of the game's.
run_game 150 150 pimsa_the_hopkin
for line in "  loading from datafile" "    loading jump lo" "    loading yo" "    loading bg music" \
            "    destroying bg music"; do
    e2e_log | grep -qxF -- "$line" || e2e_fail "missing log line: $line"
done
e2e_log | grep -qF "***" && e2e_fail "a sound of Pimsa failed to load"
pimsa=$(rms "$(plus "$GAME_AT" 1.5)" 1)
above "$pimsa" 0.01 || e2e_fail "Pimsa's music not heard (RMS $pimsa)"

# Sound and music off: the same game is silent from start to end.
run_game 0 0
peak=$(sox --ignore-length "$CAPTURE_WAV" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
above 0.0001 "$peak" || e2e_fail "sound with every volume at 0 (peak $peak)"
echo "menu $menu, cursor $change, game $ingame, Pimsa $pimsa, before jump $before, after jump $after, silent peak $peak"
