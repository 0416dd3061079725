#!/usr/bin/env bash
# The Debian package as a player gets it: built with CPack, installed with dpkg, its desktop entry and
# AppStream file valid, the installed game started by an ordinary user (made for the test) who plays to
# the main menu and out. The player's files must land in ~/.local/share/krestal, nothing may be written
# under the install, and the player's own characters join the bundled one. The package is removed at
# the end, whatever happens. Needs root (as in CI); skipped otherwise, and skipped when krestal is
# already installed on this machine by someone else.
# Arguments: BUILD_DIR
BUILD_DIR=${1:?build folder}
SKIP=77
. "$(dirname "$0")/../e2e/lib.sh" "$BUILD_DIR/game"

[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit $SKIP; }
command -v dpkg >/dev/null && command -v setpriv >/dev/null || { echo "SKIP: no dpkg or setpriv"; exit $SKIP; }

# Left behind by this test when it was killed: the package was ours and may go.
OURS=/var/tmp/krestal-package-test.installed
if dpkg-query -W -f='${Status}' krestal 2>/dev/null | grep -q "install ok installed"; then
    [ -e "$OURS" ] || { echo "SKIP: krestal is installed on this machine; the test leaves it alone"; exit $SKIP; }
    dpkg --purge krestal >/dev/null
fi

WORK=$(mktemp -d /tmp/krestal-package.XXXXXX)
chmod 755 "$WORK" # the player reaches their home inside it
PLAYER=""
installed=0
package_cleanup() {
    e2e_cleanup
    [ "$installed" = 1 ] && dpkg --purge krestal >/dev/null 2>&1 && rm -f "$OURS"
    [ -n "$PLAYER" ] && userdel --remove "$PLAYER" >/dev/null 2>&1
    rm -rf "$WORK"
    return 0
}
trap package_cleanup EXIT

# dpkg refuses to run while another package tool holds its lock: wait for it a while.
dpkg_retry() {
    local i out
    for i in $(seq 60); do
        out=$(dpkg "$@" 2>&1) && return 0
        printf '%s\n' "$out" | grep -qi "lock" || { printf '%s\n' "$out" >&2; return 1; }
        sleep 2
    done
    return 1
}

cpack -G DEB -B "$WORK/deb" --config "$BUILD_DIR/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 \
    || { cat "$WORK/cpack.log"; e2e_fail "cpack failed"; }
DEB=$(ls "$WORK"/deb/krestal_*.deb)
fields=$(dpkg-deb -f "$DEB" Package Section Depends)
for want in "Package: krestal" "Section: games" "liballegro4.4"; do
    grep -qF -- "$want" <<<"$fields" || e2e_fail "package control lacks: $want"
done

touch "$OURS"
dpkg_retry -i "$DEB" || e2e_fail "dpkg -i failed"
installed=1
BIN=/usr/games/krestal
SHARE=/usr/share/games/krestal
desktop=$(dpkg -L krestal | grep '/usr/share/applications/.*\.desktop$')
metainfo=$(dpkg -L krestal | grep '/usr/share/metainfo/.*\.metainfo\.xml$')
[ -x "$BIN" ] && [ -f "$SHARE/data/data.dat" ] && [ -d "$SHARE/characters" ] || e2e_fail "the install layout is not the usual one for games"
for size in 16 32 48 64 128 256; do
    [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/krestal.png" ] || e2e_fail "no ${size}x${size} icon"
done
desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate refuses $desktop"
appstreamcli validate --no-net "$metainfo" || e2e_fail "appstreamcli refuses $metainfo"
grep -qxF "StartupWMClass=Krestal" "$desktop" || e2e_fail "the desktop entry does not name the window class"

# The throwaway player. Nothing of the install may change from here on.
PLAYER=krestal-t$$
HOME_DIR=$WORK/home
useradd --home-dir "$HOME_DIR" --create-home --shell /bin/sh --user-group "$PLAYER" || e2e_fail "useradd failed"
OWN=$HOME_DIR/.local/share/krestal
as_player() { setpriv --reuid="$PLAYER" --regid="$PLAYER" --init-groups --reset-env -- env "$@"; }
# Every path of the install (and what sits beside the executable), then whatever changed since the stamp.
listing() { find "$SHARE" /usr/games -maxdepth 8 | sort; echo "changed:"; find "$SHARE" /usr/games -newer "$WORK/stamp"; }
touch "$WORK/stamp"; sleep 1
before=$(listing)

[ "$(as_player "$BIN" --version)" = "krestal 1.3.1" ] || e2e_fail "--version as the player"
[ ! -e "$OWN" ] || e2e_fail "--version made the player's folder"

# The game runs as the player; log.txt of the player's folder is what the e2e helpers watch.
E2E_DIR=$WORK/e2e
mkdir -p "$E2E_DIR"
ln -s "$OWN" "$E2E_DIR/game"
e2e_start_display
play_to_menu_and_out() {
    e2e_input_new
    ( cd / && exec setpriv --reuid="$PLAYER" --regid="$PLAYER" --init-groups --reset-env -- \
        env DISPLAY="$DISPLAY" KRESTAL_INPUT_SCRIPT="$E2E_INPUT" "$BIN" ) &
    GAME_PID=$!
    e2e_wait_menu
    e2e_leave
    e2e_wait_exit
    [ "$GAME_RC" = 0 ] || e2e_fail "the installed game exited with $GAME_RC"
}

play_to_menu_and_out
for f in log.txt tower.cfg replays; do
    [ -e "$OWN/$f" ] || e2e_fail "the player's folder has no $f"
done
[ "$(stat -c %U "$OWN/tower.cfg")" = "$PLAYER" ] || e2e_fail "tower.cfg does not belong to the player"
printf '%s\n' "$(e2e_log)" | grep -qzF "Working directory is:
   $OWN/
" || e2e_fail "the log does not name the player's folder as the working directory"
e2e_log | grep -qxF " gorvin_the_trekkel: ok" || e2e_fail "the bundled character was not found"

# A character of the player's own, beside the bundled one.
mine=$OWN/characters/scout
as_player mkdir -p "$mine"
cp "$SHARE"/characters/gorvin_the_trekkel/* "$mine/" && mv "$mine/gorvin_the_trekkel.txt" "$mine/scout.txt"
chown -R "$PLAYER:" "$OWN/characters"
play_to_menu_and_out
e2e_log | grep -qxF " gorvin_the_trekkel: ok" || e2e_fail "the bundled character went missing"
e2e_log | grep -qxF " scout: ok" || e2e_fail "the player's own character was not read"

[ "$(listing)" = "$before" ] || { diff <(echo "$before") <(listing) >&2; e2e_fail "something was written under the install"; }
echo PASS
