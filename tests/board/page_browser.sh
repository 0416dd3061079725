#!/usr/bin/env bash
# The board's site in headless Chromium: two golden games, a third whose player name is a script
# element, and sixty more rows written straight into the database so that a table runs to a second
# page. The pages as the browser built them must hold no script element, show the name as text, link
# every row's files, play the video with its poster and link the pages of long tables; screenshots of
# the front page, a game, a player and a table's second page are kept for a person to look at.
# KRESTAL_BOARD_TOOL names another replay tool for the videos and posters.
# Usage: page_browser.sh KRESTAL_BOARD SCRIPT_NAMED_REPLAY OUT_DIR
set -euo pipefail
BOARD=$1 SCRIPTED=$2 SHOTS=$3
REPLAYS=$(cd "$(dirname "$0")/../replays" && pwd)
command -v chromium >/dev/null || { echo "chromium is not installed"; exit 1; }
mkdir -p "$SHOTS"
DIR=$(mktemp -d /tmp/krestal_board_page.XXXXXX)
TOOL=()
[ -n "${KRESTAL_BOARD_TOOL:-}" ] && TOOL=(--replay-tool "$KRESTAL_BOARD_TOOL")
"$BOARD" --port 0 --database "$DIR/board.db" "${TOOL[@]}" >"$DIR/out" 2>"$DIR/log" &
PID=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null; rm -rf "$DIR"' EXIT
for _ in $(seq 100); do grep -q listening "$DIR/out" && break; sleep 0.1; done
URL=$(grep -o 'http://[^ ]*' "$DIR/out")
for f in "$REPLAYS/bot_climb_100.krp" "$REPLAYS/bot_rejump.krp" "$SCRIPTED"; do
    curl -s -o /dev/null -w "%{http_code} $(basename "$f")\n" --data-binary @"$f" "${URL}api/replays"
done
python3 - "$DIR/board.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
db.executemany("INSERT INTO entries (game_key, player_name, date, score, floor, combo, ticks, submitted, file)"
               " VALUES (?, ?, ' 1 Dec 2026', ?, ?, ?, ?, 1796083200, x'00')",
               [("row-%d" % i, "Climber %d" % (i % 7), 140 - 2 * i, 1 + i % 20, 1 + i % 3, 3000 + 97 * i)
                for i in range(60)])
db.commit()
PY
# The media are drawn on first request: drawn before the browser comes, they are in its screenshots.
for m in 1.png 1.mp4 2.png; do curl -s -o /dev/null -w "%{http_code} $m\n" "${URL}api/replays/$m"; done
browse() {
    chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$DIR/profile" "$@" 2>/dev/null
}
PLAYER=players/%3Cscript%3Ealert%281%29%3C%2Fscript%3E
PAGES=("home:" "game:games/1" "player:$PLAYER" "table:tables/score?page=2")
for p in "${PAGES[@]}"; do
    name=${p%%:*} path=${p#*:}
    browse --dump-dom "$URL$path" >"$DIR/$name.html"
    browse --screenshot="$SHOTS/$name.png" --window-size=1200,900 --hide-scrollbars "$URL$path" >/dev/null
done
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }
check "no script element in any page" "! grep -qi '<script' '$DIR'/*.html"
check "the name shows as text" "grep -qF '&lt;script&gt;alert(1)&lt;/script&gt;' '$DIR/home.html'"
check "the player's page names them" "grep -qF 'Games of &lt;script&gt;alert(1)&lt;/script&gt;' '$DIR/player.html'"
check "three tables and the latest games" "[ \$(grep -c '<section>' '$DIR/home.html') = 4 ]"
check "every row links its replay and its GIF" \
    "[ \$(grep -o 'href=\"/api/replays/[0-9]*\.krp\"' '$DIR/home.html' | wc -l) = 60 ] && [ \$(grep -o 'href=\"/api/replays/[0-9]*\.gif\"' '$DIR/home.html' | wc -l) = 60 ]"
check "the top game's poster" "grep -qF 'src=\"/api/replays/1.png\"' '$DIR/home.html'"
check "the game's video with its poster" \
    "grep -qF 'poster=\"/api/replays/1.png\"' '$DIR/game.html' && grep -qF '<source src=\"/api/replays/1.mp4\" type=\"video/mp4\">' '$DIR/game.html'"
check "the second page links the first" "grep -qF 'href=\"/tables/score?page=1\">Previous' '$DIR/table.html'"
check "the second page starts at rank 51" "grep -qF '<td class=\"num\">51</td>' '$DIR/table.html'"
for p in "${PAGES[@]}"; do check "a screenshot of ${p%%:*}" "[ -s '$SHOTS/${p%%:*}.png' ]"; done
echo "screenshots: $SHOTS"
exit $fail
