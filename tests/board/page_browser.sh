#!/usr/bin/env bash
# The board's page in headless Chromium: two golden games and a third whose player name is a script
# element. The page as the browser built it must hold no script element, show the name as text, and
# link every row's replay and GIF; a screenshot is kept for a person to look at.
# Usage: page_browser.sh KRESTAL_BOARD SCRIPT_NAMED_REPLAY OUT_PNG
set -euo pipefail
BOARD=$1 SCRIPTED=$2 SHOT=$3
REPLAYS=$(cd "$(dirname "$0")/../replays" && pwd)
command -v chromium >/dev/null || { echo "chromium is not installed"; exit 1; }
DIR=$(mktemp -d /tmp/krestal_board_page.XXXXXX)
"$BOARD" --port 0 --database "$DIR/board.db" >"$DIR/out" 2>"$DIR/log" &
PID=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null; rm -rf "$DIR"' EXIT
for _ in $(seq 100); do grep -q listening "$DIR/out" && break; sleep 0.1; done
URL=$(grep -o 'http://[^ ]*' "$DIR/out")
for f in "$REPLAYS/bot_climb_100.krp" "$REPLAYS/bot_rejump.krp" "$SCRIPTED"; do
    curl -s -o /dev/null -w "%{http_code} $(basename "$f")\n" --data-binary @"$f" "${URL}api/replays"
done
browse() {
    chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$DIR/profile" "$@" 2>/dev/null
}
browse --dump-dom "$URL" >"$DIR/dom.html"
browse --screenshot="$SHOT" --window-size=1200,700 --hide-scrollbars "$URL" >/dev/null
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }
check "no script element in the page" "! grep -qi '<script' '$DIR/dom.html'"
check "the name shows as text" "grep -qF '&lt;script&gt;alert(1)&lt;/script&gt;' '$DIR/dom.html'"
check "three tables" "[ \$(grep -c '<section>' '$DIR/dom.html') = 3 ]"
check "every row links its replay and its GIF" \
    "[ \$(grep -o 'href=\"/api/replays/[0-9]*\.krp\"' '$DIR/dom.html' | wc -l) = 9 ] && [ \$(grep -o 'href=\"/api/replays/[0-9]*\.gif\"' '$DIR/dom.html' | wc -l) = 9 ]"
check "a screenshot was taken" "[ -s '$SHOT' ]"
echo "screenshot: $SHOT"
exit $fail
