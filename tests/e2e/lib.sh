# End-to-end helpers: the real game in a real window on its own virtual X server.
# Source this from a test script that receives the game folder as $1.
#   e2e_start            copy the game folder to a temp dir, start Xvfb on a free display
#                        (of E2E_SCREEN, default 640x480x24)
#   e2e_start_display    only start Xvfb (DISPLAY, E2E_DISPLAY)
#   e2e_run [args...]    start the game in the background (GAME_PID), from another directory
#   e2e_input_new        a fresh input script for a game a test starts itself
#   log_has LINE         log.txt holds the whole line LINE
#   e2e_wait_log TEXT    wait until log.txt holds TEXT (fails after E2E_TIMEOUT seconds)
#   e2e_wait_count LINE N  wait until log.txt holds the whole line LINE at least N times
#   e2e_wait_file PATH   wait until a file exists
#   e2e_wait_menu        wait until the main menu has faded in and reads keys
#   e2e_leave            leave through the main menu: ESC puts the cursor on Exit, ESC again chooses it
#   e2e_key KEY...       press keys (xdotool names: Return, Escape, space, Left...) through the game's
#                        input script and wait until the game has held and released each; with E2E_KEYS=x
#                        as real X key presses, each released only once the game's tick saw it down
#   e2e_xkey KEY...      real X key presses, whatever E2E_KEYS says
#   e2e_hold KEY SECONDS hold a key down for SECONDS of the game's ticks (50 a second)
#   e2e_script CMD...    append input-script commands ("press KEY TICKS", "down KEY", "up KEY",
#                        "wait TICKS") and wait until the game has run them all
#                        (a game that ends meanwhile fails the test, unless E2E_EXIT_OK is set)
#   e2e_step TEXT        name the step under way; a failure names it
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

E2E_STEP=""
e2e_step() { E2E_STEP=$*; }
e2e_fail() {
    echo "FAIL${E2E_STEP:+ (step: $E2E_STEP)}: $*" >&2
    # What the screen showed when the test gave up.
    [ -n "${E2E_DISPLAY:-}" ] && import -window root "$E2E_ARTIFACTS/failed_$(basename "$0" .sh).png" 2>/dev/null &&
        echo "--- the screen: $E2E_ARTIFACTS/failed_$(basename "$0" .sh).png" >&2
    [ -s "${E2E_INPUT:-}.out" ] && { echo "--- the game's input report (last lines)"; tail -20 "$E2E_INPUT.out"; } >&2
    [ -n "${E2E_DIR:-}" ] && [ -f "$E2E_DIR/game/log.txt" ] && { echo "--- log.txt"; cat "$E2E_DIR/game/log.txt"; } >&2
    exit 1
}

# e2e_until MESSAGE COMMAND...: runs COMMAND every 50 ms until it succeeds; fails with MESSAGE after
# E2E_TIMEOUT seconds.
e2e_until() {
    local message=$1 i
    shift
    for i in $(seq $((E2E_TIMEOUT * 20))); do
        "$@" && return 0
        sleep 0.05
    done
    e2e_fail "$message"
}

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
    [ -n "${E2E_INPUT_DIR:-}" ] && rm -rf "$E2E_INPUT_DIR"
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

# A fresh input script for the next game (see e2e_script), in a folder any user may write its report
# to; a test that starts the game itself passes KRESTAL_INPUT_SCRIPT=$E2E_INPUT in its environment.
e2e_input_new() {
    [ -n "${E2E_INPUT_DIR:-}" ] || { E2E_INPUT_DIR=$(mktemp -d /tmp/krestal-input.XXXXXX); chmod 0777 "$E2E_INPUT_DIR"; }
    E2E_INPUT=$(mktemp "$E2E_INPUT_DIR/input.XXXXXX")
    chmod 0644 "$E2E_INPUT"
    E2E_SENT=0
}

# Every game started reads its test input script from a fresh file.
e2e_run() {
    rm -f "$E2E_DIR/game/log.txt"  # never read the previous run's log
    e2e_input_new
    ( cd / && KRESTAL_INPUT_SCRIPT=$E2E_INPUT exec "$E2E_DIR/game/krestal" "$@" ) &
    GAME_PID=$!
}

e2e_log() { cat "$E2E_DIR/game/log.txt" 2>/dev/null; }

log_holds() { grep -qF -- "$1" "$E2E_DIR/game/log.txt" 2>/dev/null; }
log_has() { e2e_log | grep -qxF -- "$1"; } # the whole line
log_counts() { [ "$(e2e_log | grep -cxF -- "$1")" -ge "$2" ]; }
e2e_wait_log() { e2e_until "log never showed: $1" log_holds "$1"; }
e2e_wait_file() { e2e_until "no file $1" test -e "$1"; }
e2e_wait_count() { e2e_until "log never showed \"$1\" $2 times" log_counts "$1" "$2"; }

# The main menu is up and has ticked (fading in takes no ticks): a key pressed now is a new press,
# not one held from before.
e2e_wait_menu() {
    e2e_wait_log "MAIN MENU LOOP"
    e2e_script "wait 2"
}

# ESC puts the cursor on Exit, ESC again chooses it; the credits follow.
e2e_leave() {
    e2e_step "leave through Exit"
    E2E_EXIT_OK=1 e2e_key Escape Escape
    e2e_wait_log "Showing credits"
}

e2e_window() { xdotool search --name "^Krestal" 2>/dev/null | head -1; }

# The game's report of its input: "TICK down KEY", "TICK up KEY" for every change of the key state a
# tick saw, "TICK done N" when the Nth script command is over.
e2e_input_done() { awk '$2 == "done" { n = $3 } END { print n + 0 }' "$E2E_INPUT.out" 2>/dev/null || echo 0; }
# How often the report shows KEY going WHAT (down or up).
key_reports() { awk -v what="$1" -v k="$2" '$2 == what && $3 == k' "$E2E_INPUT.out" 2>/dev/null | wc -l; }
# The game is gone and the caller said it may go.
game_may_be_gone() { [ -n "${E2E_EXIT_OK:-}" ] && ! kill -0 "$GAME_PID" 2>/dev/null; }

# Waits for the game to run every command sent so far; the game's ticks only pass in its loops, so
# a game busy loading runs them late, never early.
e2e_script() {
    local line ticks=0 i verb name count
    for line in "$@"; do
        printf '%s\n' "$line" >>"$E2E_INPUT"
        E2E_SENT=$((E2E_SENT + 1))
        read -r verb name count <<<"$line"
        case $verb in press) ticks=$((ticks + count)) ;; wait) ticks=$((ticks + name)) ;; esac
    done
    for i in $(seq $(( (E2E_TIMEOUT + ticks / 50) * 20 ))); do
        [ "$(e2e_input_done)" -ge "$E2E_SENT" ] && return 0
        grep -q " refused " "$E2E_INPUT.out" 2>/dev/null && e2e_fail "the game refused an input command: $(grep " refused " "$E2E_INPUT.out")"
        game_may_be_gone && return 0
        kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended before taking the keys: $*"
        sleep 0.05
    done
    e2e_fail "the game took $(e2e_input_done) of $E2E_SENT input commands (last: $*); it stopped ticking"
}

# Waits until the report shows KEY going WHAT more than BEFORE times.
key_reported() { [ "$(key_reports "$1" "$2")" -gt "$3" ] || game_may_be_gone; }

# A real press: down until a tick saw it down, then up until a tick saw it up, so the loop that read
# the keys at that tick had it, however late the game runs. How long it stays down depends on how
# quickly the test sees the report (a few ticks, more on a busy machine): keys that repeat while held
# within half a second (BACKSPACE in the initials) go through the script instead.
e2e_xkey() {
    local k before_down before_up
    for k in "$@"; do
        before_down=$(key_reports down "$k")
        before_up=$(key_reports up "$k")
        xdotool keydown "$k"
        e2e_until "the game never saw $k go down (a real key press)" key_reported down "$k" "$before_down"
        # The tick after the one that saw it: the loop has read it at least once.
        e2e_script "wait 2"
        xdotool keyup "$k"
        e2e_until "the game never saw $k go up (a real key press)" key_reported up "$k" "$before_up"
        e2e_script "wait 4"
    done
}

# Each press is held for six ticks and followed by six ticks without it, as a quick typist's.
e2e_key() {
    [ "${E2E_KEYS:-script}" = x ] && { e2e_xkey "$@"; return; }
    local k
    for k in "$@"; do
        e2e_script "press $k 6" "wait 6"
    done
}

e2e_hold() {
    e2e_script "press $1 $(awk -v s="$2" 'BEGIN { printf "%d", s * 50 + 0.5 }')"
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
