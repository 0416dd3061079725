#!/usr/bin/env bash
# What the desktop sees of the game: --help and --version answer on standard output without a display
# and without touching the game folder; the window is titled "Krestal", its class names the game as
# the desktop entry's StartupWMClass does, and it carries the game's icon.
. "$(dirname "$0")/lib.sh"
e2e_start

for option in --help --version; do
    out=$(cd / && env -u DISPLAY "$E2E_DIR/game/krestal" "$option" 2>&1) || e2e_fail "$option exited with $?"
    case $option in
        --help) grep -q "^Usage: krestal" <<<"$out" || e2e_fail "--help printed: $out" ;;
        --version) [ "$out" = "krestal 1.3.1" ] || e2e_fail "--version printed: $out" ;;
    esac
done
[ ! -e "$E2E_DIR/game/log.txt" ] || e2e_fail "an informational option wrote log.txt"

e2e_run
e2e_wait_menu
w=$(e2e_window)
[ -n "$w" ] || e2e_fail "no game window"
props=$(xprop -id "$w" WM_NAME WM_CLASS WM_HINTS _NET_WM_ICON)
for want in 'WM_NAME(STRING) = "Krestal"' 'WM_CLASS(STRING) = "krestal", "Krestal"' \
            "bitmap id # to use for icon" "Icon (64 x 64):"; do
    grep -qF -- "$want" <<<"$props" || e2e_fail "window property missing: $want"
done
# The icon is a picture, not an empty square: many of its 64 rows of ASCII art hold opaque pixels.
drawn=$(sed -n '/Icon (64 x 64)/,$p' <<<"$props" | grep -c '[^[:space:]]')
[ "$drawn" -gt 40 ] || e2e_fail "the window icon looks empty ($drawn rows drawn)"
e2e_leave
e2e_wait_exit
[ "$GAME_RC" = 0 ] || e2e_fail "exit code $GAME_RC"
echo PASS
