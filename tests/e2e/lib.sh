# End-to-end helpers: the real game in a real window on its own virtual X server.
# Source this from a test script that receives the game folder as $1.
#   e2e_start            copy the game folder to a temp dir, start Xvfb on a free display
#                        (of E2E_SCREEN, default 640x480x24)
#   e2e_start_display    only start Xvfb (DISPLAY, E2E_DISPLAY)
#   e2e_run [args...]    start the game in the background (GAME_PID), from another directory
#   e2e_wait_log TEXT    wait until log.txt holds TEXT (fails after E2E_TIMEOUT seconds)
#   e2e_wait_count LINE N  wait until log.txt holds the whole line LINE at least N times
#   e2e_wait_menu        wait until the main menu has faded in and reads keys
#   e2e_leave            leave through the main menu: ESC puts the cursor on Exit, ESC again chooses it
#   e2e_key KEY...       send keys to the game window (xdotool names: Return, Escape, space, Left...)
#   e2e_hold KEY SECONDS hold a key down
#   e2e_shot NAME        save a PNG screenshot of the display under $E2E_ARTIFACTS
#   e2e_wait_exit        wait for the game to end; sets GAME_RC
#   e2e_answer_message   wait for a message box (xmessage) and confirm it; prints its text
# Everything started is killed on exit, whatever happens.
set -u
E2E_SRC=${1:?game folder}
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-/tmp/krestal-e2e-artifacts}
mkdir -p "$E2E_ARTIFACTS"
GAME_PID=""
XVFB_PID=""
GAME_RC=""

e2e_fail() { echo "FAIL: $*" >&2; [ -n "${E2E_DIR:-}" ] && [ -f "$E2E_DIR/game/log.txt" ] && { echo "--- log.txt"; cat "$E2E_DIR/game/log.txt"; } >&2; exit 1; }

# Asked politely first, the X server removes its lock file and socket; a killed one leaves them, and
# enough leftovers use up every display number the tests pick from.
stop_xvfb() {
    local i
    kill "$1" 2>/dev/null
    for i in $(seq 20); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
    kill -9 "$1" 2>/dev/null
}

# A display is in use while its lock file names a running process (or a socket has no lock file);
# the server that takes a display over clears a dead server's leftovers itself.
display_taken() {
    local lock=/tmp/.X$1-lock pid
    [ -e "$lock" ] || { [ -e "/tmp/.X11-unix/X$1" ]; return; }
    pid=$(tr -dc 0-9 < "$lock" 2>/dev/null)
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null
}

e2e_cleanup() {
    [ -n "$GAME_PID" ] && kill -9 "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && { pkill -9 -f "xmessage.*" -P "$XVFB_PID" 2>/dev/null; stop_xvfb "$XVFB_PID"; }
    if [ -n "${E2E_DISPLAY:-}" ]; then
        for p in $(pgrep -x xmessage); do
            grep -qz "DISPLAY=$E2E_DISPLAY\$" /proc/$p/environ 2>/dev/null && kill -9 "$p" 2>/dev/null
        done
        # A killed X server leaves its lock and socket; left behind, they use up the free displays.
        rm -f "/tmp/.X${E2E_DISPLAY#:}-lock" "/tmp/.X11-unix/X${E2E_DISPLAY#:}"
    fi
    [ -n "${E2E_DIR:-}" ] && rm -rf "$E2E_DIR"
    return 0
}
trap e2e_cleanup EXIT

e2e_start() {
    E2E_DIR=$(mktemp -d /tmp/krestal-e2e.XXXXXX)
    cp -a "$E2E_SRC" "$E2E_DIR/game"
    rm -f "$E2E_DIR/game/log.txt" "$E2E_DIR/game/tower.cfg" "$E2E_DIR"/game/*.pcx
    e2e_start_display
}

e2e_start_display() {
    local n
    for n in $(seq 0 60); do
        local d=$(( (RANDOM % 400) + 100 ))
        display_taken $d && continue
        # -noreset: without it the server resets when its last client leaves (the readiness probe
        # below), and a game connecting during that reset is turned away.
        Xvfb ":$d" -screen 0 ${E2E_SCREEN:-640x480x24} -nolisten tcp -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        local i
        for i in $(seq 50); do
            DISPLAY=":$d" xdpyinfo >/dev/null 2>&1 && { E2E_DISPLAY=":$d"; export DISPLAY=":$d"; return 0; }
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        stop_xvfb "$XVFB_PID"; XVFB_PID=""
    done
    e2e_fail "no Xvfb display could be started"
}

e2e_run() {
    rm -f "$E2E_DIR/game/log.txt"  # never read the previous run's log
    ( cd / && exec "$E2E_DIR/game/krestal" "$@" ) &
    GAME_PID=$!
}

e2e_log() { cat "$E2E_DIR/game/log.txt" 2>/dev/null; }

e2e_wait_log() {
    local i
    for i in $(seq $((E2E_TIMEOUT * 10))); do
        grep -qF -- "$1" "$E2E_DIR/game/log.txt" 2>/dev/null && return 0
        sleep 0.1
    done
    e2e_fail "log never showed: $1"
}

e2e_wait_count() {
    local i
    for i in $(seq $((E2E_TIMEOUT * 10))); do
        [ "$(e2e_log | grep -cxF -- "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    e2e_fail "log never showed \"$1\" $2 times"
}

# The main menu is ready for keys once it has faded in.
e2e_wait_menu() {
    e2e_wait_log "MAIN MENU LOOP"
    sleep 1.2
}

# A press can fall before the menu reads keys on a busy machine; the pair is sent again until the
# credits begin (another ESC then only shortens them).
e2e_leave() {
    local round i
    for round in 1 2 3 4 5; do
        e2e_key Escape Escape
        for i in $(seq 20); do
            grep -qxF "Showing credits" "$E2E_DIR/game/log.txt" 2>/dev/null && return 0
            sleep 0.1
        done
    done
    e2e_fail "the game never left through Exit"
}

e2e_window() { xdotool search --name "^Krestal" 2>/dev/null | head -1; }

# The game reads the key state once per 20 ms tick, so every press is held for a few ticks.
e2e_key() {
    local k
    for k in "$@"; do
        xdotool keydown "$k"; sleep 0.12; xdotool keyup "$k"
        sleep 0.15
    done
}

e2e_hold() {
    xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"
}

e2e_shot() {
    import -window root "$E2E_ARTIFACTS/$1.png"
}

e2e_wait_exit() {
    local i
    for i in $(seq $((E2E_TIMEOUT * 10))); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$GAME_PID" 2>/dev/null && e2e_fail "the game did not exit"
    wait "$GAME_PID"; GAME_RC=$?
    GAME_PID=""
}

# Message boxes are shown by xmessage; its command line carries the text.
e2e_answer_message() {
    local i p
    for i in $(seq $((E2E_TIMEOUT * 10))); do
        for p in $(pgrep -x xmessage); do
            if grep -qz "DISPLAY=$E2E_DISPLAY\$" /proc/$p/environ 2>/dev/null; then
                # The text is the last argument; Allegro ends it with a newline.
                local args; mapfile -d '' args < /proc/$p/cmdline
                local msg=${args[-1]}
                printf '%s\n' "${msg%$'\n'}"
                sleep 0.3
                kill "$p" 2>/dev/null
                return 0
            fi
        done
        sleep 0.1
    done
    e2e_fail "no message box appeared"
}
