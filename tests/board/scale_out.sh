#!/usr/bin/env bash
# Several boards on one PostgreSQL database behind nginx, set up by the example configuration in dist/:
# SERVERS krestal-board processes, nginx spreading the load run's submissions over them, then every
# table read from each board. Passes when the load run passes against each board's tables (none
# lost, none doubled, the same tables whichever board answers) and every board took a share of the
# games (by its own /metrics). Run beside a PostgreSQL server (with_postgres.sh).
# Arguments: KRESTAL_BOARD BOARD_LOAD NGINX_EXAMPLE COUNT CLIENTS SERVERS [MIN_GAME_SECONDS]
set -uo pipefail
BOARD=${1:?krestal-board}
LOAD=${2:?board_load}
EXAMPLE=${3:?the nginx example configuration}
COUNT=${4:?submissions}
CLIENTS=${5:?clients}
SERVERS=${6:?boards}
MIN_SECONDS=${7:-0}
: "${KRESTAL_TEST_POSTGRES:?run beside a PostgreSQL server: with_postgres.sh}"
command -v nginx >/dev/null || { echo "SKIP: no nginx"; exit 77; }

DIR=$(mktemp -d /tmp/krestal_scale.XXXXXX)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tail -5 "$DIR"/*.log >&2; exit 1; }
psql -q "$KRESTAL_TEST_POSTGRES" -c 'DROP TABLE IF EXISTS media, gifs, entries, board_schema' || fail "psql"

# The boards, each on a free port, told that nginx is in front of them.
PORTS=()
for i in $(seq "$SERVERS"); do
    "$BOARD" --port 0 --database "$KRESTAL_TEST_POSTGRES" --proxy 127.0.0.1 --rate 1000000 --burst 1000000 \
        >"$DIR/board$i.out" 2>"$DIR/board$i.log" &
    PIDS+=($!)
    for _ in $(seq 100); do grep -q listening "$DIR/board$i.out" && break; sleep 0.1; done
    port=$(sed -n 's|.*:\([0-9]*\)/$|\1|p' "$DIR/board$i.out")
    [ -n "$port" ] || fail "board $i did not start"
    PORTS+=("$port")
done

# nginx with the example's upstream and server, on a free port, everything it writes in $DIR.
FRONT=$((20000 + RANDOM % 30000))
mkdir -p "$DIR/nginx" && chmod 777 "$DIR" "$DIR/nginx"
servers=$(for p in "${PORTS[@]}"; do printf '    server 127.0.0.1:%s;\\n' "$p"; done)
sed -e "/^    server 127.0.0.1:[0-9]*;$/d" -e "s|^    least_conn;|    least_conn;\n$servers|" \
    -e "s|listen 80;|listen 127.0.0.1:$FRONT;|" "$EXAMPLE" >"$DIR/nginx/site.conf"
cat >"$DIR/nginx/nginx.conf" <<EOF
worker_processes 2;
pid $DIR/nginx/nginx.pid;
error_log $DIR/nginx.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $DIR/nginx/body;
    proxy_temp_path $DIR/nginx/proxy;
    fastcgi_temp_path $DIR/nginx/fastcgi;
    uwsgi_temp_path $DIR/nginx/uwsgi;
    scgi_temp_path $DIR/nginx/scgi;
    include $DIR/nginx/site.conf;
}
EOF
nginx -p "$DIR/nginx" -c "$DIR/nginx/nginx.conf" -g 'daemon off;' 2>>"$DIR/nginx.log" &
PIDS+=($!)
for _ in $(seq 100); do [ "$(curl -s "http://127.0.0.1:$FRONT/healthz")" = ok ] && break; sleep 0.1; done
[ "$(curl -s "http://127.0.0.1:$FRONT/healthz")" = ok ] || fail "nginx does not pass requests to the boards"

KRESTAL_TEST_BOARDS="$FRONT ${PORTS[*]}" "$LOAD" "$BOARD" "$COUNT" "$CLIENTS" "$MIN_SECONDS" || fail "the load run failed"

# Each board's share of the games, from its own counters.
total=0
for i in "${!PORTS[@]}"; do
    took=$(curl -s "http://127.0.0.1:${PORTS[$i]}/metrics" | sed -n 's/^krestal_board_submissions_total{outcome="accepted"} //p')
    echo "board $((i + 1)) (port ${PORTS[$i]}) accepted ${took:-?} games"
    [ "${took:-0}" -gt 0 ] || fail "board $((i + 1)) took no games"
    total=$((total + took))
done
echo "$total games accepted in all"
echo PASS
