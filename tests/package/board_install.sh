#!/usr/bin/env bash
# The leaderboard server's Debian package as an administrator gets it: built with CPack, installed with
# dpkg, its unit checked by systemd-analyze where it can run, then started the way its unit starts it
# (systemd is not needed: the ExecStart line is run with the unit's environment and settings file, as
# a user of its own, in its state folder), asked /healthz, sent a game and asked that game's GIF (the
# packaged replay tool and data set draw it). Purged at the end, whatever happens; the settings file
# goes with it. Needs root (as in CI); skipped otherwise, and when krestal-board is installed here by
# someone else.
# Arguments: BUILD_DIR REPLAY_FILE
BUILD_DIR=${1:?build folder}
REPLAY=${2:?a replay file of a whole game}
SKIP=77
fail() { echo "FAIL: $*" >&2; [ -s "${LOG:-}" ] && { echo "--- the server's log"; cat "$LOG"; } >&2; exit 1; }

[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit $SKIP; }
for tool in dpkg setpriv useradd curl; do
    command -v $tool >/dev/null || { echo "SKIP: no $tool"; exit $SKIP; }
done

OURS=/var/tmp/krestal-board-package-test.installed # left behind by this test when it was killed
if dpkg-query -W -f='${Status}' krestal-board 2>/dev/null | grep -q "install ok installed"; then
    [ -e "$OURS" ] || { echo "SKIP: krestal-board is installed on this machine; the test leaves it alone"; exit $SKIP; }
    dpkg --purge krestal-board >/dev/null
fi

UNIT=/usr/lib/systemd/system/krestal-board.service
DEFAULTS=/etc/default/krestal-board
STATE=/var/lib/krestal-board
WORK=$(mktemp -d /tmp/krestal-board-package.XXXXXX)
LOG=$WORK/server.log
SERVICE_USER=""
SERVER=""
state_made=0
cleanup() {
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
    [ -e "$OURS" ] && dpkg --purge krestal-board >/dev/null 2>&1 && rm -f "$OURS"
    [ "$state_made" = 1 ] && rm -rf "$STATE"
    [ -n "$SERVICE_USER" ] && userdel "$SERVICE_USER" >/dev/null 2>&1
    rm -rf "$WORK"
    return 0
}
trap cleanup EXIT

cpack -G DEB -B "$WORK/deb" --config "$BUILD_DIR/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 \
    || { cat "$WORK/cpack.log"; fail "cpack failed"; }
DEB=$(ls "$WORK"/deb/krestal-board_*.deb) || fail "no krestal-board package"
fields=$(dpkg-deb -f "$DEB" Package Depends)
for want in "Package: krestal-board" "libsqlite3" "libpqxx"; do
    grep -qF -- "$want" <<<"$fields" || fail "package control lacks: $want"
done
dpkg-deb --ctrl-tarfile "$DEB" | tar -xO ./conffiles | grep -qxF "$DEFAULTS" || fail "$DEFAULTS is not a conffile"

touch "$OURS"
dpkg -i "$DEB" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -i failed"; }
[ -x /usr/bin/krestal-board ] && [ -f "$UNIT" ] && [ -f "$DEFAULTS" ] && [ -f /usr/share/man/man1/krestal-board.1.gz ] \
    || fail "the install lacks the program, its unit, its settings or its manual page"
for line in DynamicUser=yes StateDirectory=krestal-board NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes \
    PrivateTmp=yes Restart=on-failure "EnvironmentFile=-$DEFAULTS"; do
    grep -qxF "$line" "$UNIT" || fail "the unit lacks $line"
done
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify --man=no "$UNIT" || fail "systemd-analyze refuses the unit"
else
    echo "systemd-analyze is not here: the unit is not verified"
fi

# The administrator's settings: another port, so that no other board on this machine is in the way.
PORT=$((20000 + RANDOM % 30000))
sed -i "s/^KRESTAL_BOARD_PORT=.*/KRESTAL_BOARD_PORT=$PORT/" "$DEFAULTS"

# What systemd gives the service: a user of its own, its state folder, the unit's environment and then
# the settings file.
SERVICE_USER=krestal-board-t$$
useradd --system --no-create-home --home-dir "$STATE" --shell /usr/sbin/nologin "$SERVICE_USER" || fail "useradd failed"
[ -e "$STATE" ] || { mkdir -p "$STATE" && state_made=1; }
chown "$SERVICE_USER:" "$STATE"
unit_value() { sed -n "s/^$1=//p" "$UNIT" | sed "s|%S|/var/lib|g"; }
declare -A env
while IFS= read -r assignment; do env[${assignment%%=*}]=${assignment#*=}; done < <(unit_value Environment)
while IFS= read -r assignment; do
    [[ $assignment =~ ^[A-Z_]+= ]] && env[${assignment%%=*}]=${assignment#*=}
done <"$DEFAULTS"
# ExecStart's words: ${NAME} is one word, $NAME as many as its value holds.
command=()
for word in $(unit_value ExecStart); do
    if [[ $word =~ ^\$\{([A-Z_]+)\}$ ]]; then command+=("${env[${BASH_REMATCH[1]}]}")
    elif [[ $word =~ ^\$([A-Z_]+)$ ]]; then read -ra words <<<"${env[${BASH_REMATCH[1]}]}"; command+=("${words[@]}")
    else command+=("$word"); fi
done
environment=()
for name in "${!env[@]}"; do environment+=("$name=${env[$name]}"); done
[ "$(unit_value WorkingDirectory)" = "$STATE" ] || fail "the service does not work in its state folder"
( cd "$STATE" && exec setpriv --reuid="$SERVICE_USER" --regid="$SERVICE_USER" --clear-groups --no-new-privs \
    env -i "${environment[@]}" "${command[@]}" ) >"$WORK/stdout" 2>"$LOG" &
SERVER=$!

URL=http://127.0.0.1:$PORT
for _ in $(seq 100); do
    grep -q "listening on" "$WORK/stdout" 2>/dev/null && break
    kill -0 "$SERVER" 2>/dev/null || fail "the server stopped"
    sleep 0.1
done
[ "$(curl -s "$URL/healthz")" = ok ] || fail "/healthz does not answer ok"
[ -f "$STATE/krestal-board.db" ] || fail "the database is not in the state folder"
status=$(curl -s -o "$WORK/entry.json" -w '%{http_code}' --data-binary @"$REPLAY" "$URL/api/replays")
[ "$status" = 201 ] || fail "the game was answered $status: $(cat "$WORK/entry.json")"
status=$(curl -s -o "$WORK/game.gif" -w '%{http_code}' "$URL/api/replays/1.gif")
[ "$status" = 200 ] && [ "$(head -c 6 "$WORK/game.gif")" = GIF89a ] || fail "the GIF was answered $status"

kill "$SERVER" && wait "$SERVER" || fail "the server did not stop cleanly on SIGTERM"
SERVER=""
dpkg --purge krestal-board >/dev/null || fail "dpkg --purge failed"
rm -f "$OURS"
[ ! -e "$DEFAULTS" ] && [ ! -e /usr/bin/krestal-board ] && [ ! -e "$UNIT" ] || fail "the purge left files behind"
echo PASS
