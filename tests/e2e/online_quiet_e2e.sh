#!/usr/bin/env bash
# The leaderboard is never in the way: with no server set the game opens no network socket at all
# (strace sees every socket it makes); with a server that takes connections and never answers, the
# main menu shows as soon as without one, and SIGTERM still ends the game within a second.
. "$(dirname "$0")/lib.sh"
e2e_start
game=$E2E_DIR/game

now_ms() { date +%s%3N; }
# MENU_MS: milliseconds from the start of a game (e2e_run with the arguments given) to its main menu.
menu_after() {
    local start
    start=$(now_ms)
    e2e_run "$@"
    e2e_wait_menu
    MENU_MS=$(( $(now_ms) - start ))
}

e2e_step "no server: no network socket"
e2e_input_new
( cd / && KRESTAL_INPUT_SCRIPT=$E2E_INPUT exec strace -f -qq -e trace=socket,connect -o "$E2E_DIR/strace.txt" \
    "$game/krestal" ) &
GAME_PID=$!
e2e_wait_menu
log_has " no server set" || e2e_fail "the log does not say that no server is set"
e2e_leave
e2e_wait_exit
e2e_step "no server: the sockets strace saw"
grep -q "socket(" "$E2E_DIR/strace.txt" || e2e_fail "strace saw no socket at all: it traced nothing"
grep -E "AF_INET6?[,)]|PF_INET6?[,)]" "$E2E_DIR/strace.txt" && e2e_fail "a network socket was opened with no server set"

e2e_step "a board that never answers"
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1], flush=True)
time.sleep(600)
' >"$E2E_DIR/silent.port" &
SILENT_PID=$!
trap 'kill $SILENT_PID 2>/dev/null; e2e_cleanup' EXIT
e2e_until "the silent board never listened" test -s "$E2E_DIR/silent.port"
silent=http://127.0.0.1:$(cat "$E2E_DIR/silent.port")

menu_after
plain=$MENU_MS
e2e_leave
e2e_wait_exit
menu_after --board "$silent"
slow=$MENU_MS
echo "main menu after ${plain} ms without a board, ${slow} ms with a silent one"
[ "$slow" -le $((plain + 1500)) ] || e2e_fail "the silent board held the menu back: $slow ms against $plain ms"
e2e_script "wait 25"
log_has " leaderboard: tables loaded (0 games)" && e2e_fail "tables from a board that never answered"

e2e_step "SIGTERM while the board keeps silent"
start=$(now_ms)
kill -TERM "$GAME_PID"
for i in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.02; done
took=$(( $(now_ms) - start ))
kill -0 "$GAME_PID" 2>/dev/null && e2e_fail "the game still runs ${took} ms after SIGTERM"
wait "$GAME_PID"; GAME_PID=""
echo "the game ended ${took} ms after SIGTERM"
[ "$took" -le 1000 ] || e2e_fail "the game took ${took} ms to end after SIGTERM"
log_has "Leaving the leaderboard" || e2e_fail "the shut-down never let the leaderboard go"
echo PASS
